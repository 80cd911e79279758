#pragma once

#include <string>

#include "common/reporter.h"
#include "config/options.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "lists/point_table.h"
#include "netmail/message_writer.h"
#include "platform/platform.h"
#include "run/run_counters.h"

namespace tallyrun {

// Everything one run holds, from the settings to the counters. The run
// owns it and passes it to the code that needs it; each test builds its own.
struct RunState {
    explicit RunState(Platform& services)
        : platform(services), reporter(services.console, services.clock) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // What the option words of this run change, for the option language.
    OptionTarget option_target() {
        return {settings, exclude_list, recent_list, include_nets, option_state, reporter, platform.clock,
                platform.directory};
    }

    Platform& platform;
    Settings settings;
    ExcludeList exclude_list;
    RecentList recent_list;
    IncludeNets include_nets;
    OptionState option_state;
    RunCounters counters;
    Reporter reporter;

    std::string sender_name;
    std::string points_body;
    std::string no_points_body;

    PointTable point_table;
    int points_read = 0;

    MessageWriter writer;
};

}  // namespace tallyrun
