#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace tallyrun {

class FileReader;
class KeptListing;
class Reporter;
struct RecentList;

// What the recent scan fills and reads: the list it appends to, the
// reporter of the files too old, the zone its entries get (the own zone as
// it stands while the options are read) and the age limit.
struct RecentScan {
    RecentList& recent_list;
    Reporter& reporter;
    std::uint16_t own_zone = 0;
    std::int16_t max_age = 0;  // days; 0 means no limit
    // Where the directory's listing is kept for a later look-up (none: it
    // is dropped after the scan).
    KeptListing* kept_listing = nullptr;
};

// Scans the nodes' own point segment files named by pattern (a run of '?'
// in the name or extension stands for the node number) through the files
// and puts every node whose file is younger than max_age
// days, as the clock counts them, into the recent list with the own zone
// and net 0. Older files are reported with their age. A pattern without
// '?' or without matches, or whose directory is not there, does nothing.
// Error 14 (fatal) when the directory is there but cannot be listed to its
// end, and when a file of the pattern cannot be looked at for its date.
void scan_recent_segments(const RecentScan& scan, FileReader& files, Clock& clock, const std::string& pattern);

// Handles one matching file: name (name and extension), its modification
// date, the node-number field (start and length in the name) and today's
// day number. Files whose field holds anything but digits, a number above
// 65535, or whose date has a month outside 1-12 are passed over silently.
void note_recent_segment(const RecentScan& scan, const std::string& name, const LocalTime& modified,
                         std::size_t field_start, std::size_t field_length, std::uint16_t today);

// Days since 1 January 1980 (day 0), modulo 65536, for the year counted
// from 1980, the month (1-12) and the day of the month. Every fourth year
// from 1980 counts as a leap year (right for 1980-2099). A month outside
// 1-12 gives an unspecified day number but no fault.
std::uint16_t day_number(int year_from_1980, int month, int day);

}  // namespace tallyrun
