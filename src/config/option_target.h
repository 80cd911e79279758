#pragma once

#include <cstdint>

namespace tallyrun {

class Clock;
class FileReader;
class KeptListing;
class Reporter;
struct ExcludeList;
struct IncludeNets;
struct RecentList;
struct Settings;

// The zone and net that option E carries from one entry to the next, across
// fields, words, lines and the two sources.
struct OptionState {
    std::uint16_t exclude_zone = 0;
    std::uint16_t exclude_net = 0;
};

// What the option words change and what they need to do it: the settings,
// the three address lists, the carry of option E, the reporter for the
// errors of option I, and the clock and the files of the recent scan that
// option E starts (the configuration file is read through them as well).
// Every member is owned by the caller and must outlive the record.
struct OptionTarget {
    Settings& settings;
    ExcludeList& exclude_list;
    RecentList& recent_list;
    IncludeNets& include_nets;
    OptionState& option_state;
    Reporter& reporter;
    Clock& clock;
    FileReader& files;
    // Where the recent scan keeps its listing for the walk (none: dropped).
    KeptListing* kept_listing = nullptr;
};

}  // namespace tallyrun
