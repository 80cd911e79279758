#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace tallyrun {

// A date and time that a calendar has: month 1 to 12, a day the month
// has (29 February only in a leap year), hour 0 to 23, minute 0 to 59,
// second 0 to 60 (a leap second). The one check of every date read.
bool is_valid_date_time(const LocalTime& t);

// The seconds from 1 January 1970 00:00:00 to the date and time, both
// read in one and the same zone: the difference of two of them is the
// time between them.
std::int64_t calendar_seconds(const LocalTime& t);

// The offset from UTC of the TZUTC kludge (FTS-4008): "hhmm", with a '-'
// in front west of Greenwich (some write a '+' east of it), hours 0 to
// 23 and minutes 0 to 59. Minutes east of UTC, or nullopt.
std::optional<int> parse_utc_offset(std::string_view text);

}  // namespace tallyrun
