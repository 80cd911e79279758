#pragma once

// What the option words change, each record on its own, and the target
// that refers to them: what a test of the option language builds instead
// of a whole run.

#include "common/reporter.h"
#include "config/options.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "support/fakes.h"

namespace tallyrun::test {

struct OptionSetup {
    // The reporter writes to the fake console; the recent scan reads the
    // fake clock and the platform's file system, as the configuration file
    // is read.
    explicit OptionSetup(FakePlatform& fake) : reporter(fake.console, fake.clock), fake_(fake) {}
    OptionSetup(const OptionSetup&) = delete;
    OptionSetup& operator=(const OptionSetup&) = delete;

    Settings settings;
    ExcludeList exclude_list;
    RecentList recent_list;
    IncludeNets include_nets;
    OptionState option_state;
    Reporter reporter;

    OptionTarget target() {
        return {settings, exclude_list, recent_list, include_nets, option_state, reporter, fake_.clock, fake_.files};
    }

private:
    FakePlatform& fake_;
};

}  // namespace tallyrun::test
