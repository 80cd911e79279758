#pragma once

// The offset of a local time from UTC as FTN messages tell it in their
// TZUTC kludge line: hours and minutes as four digits, a '-' in front west
// of Greenwich and no '+' east of it ("0300", "-0500", "0000", "0530").

#include <optional>
#include <string>
#include <string_view>

namespace tallyrun {

// Appends the hhmm text of an offset in minutes east of UTC (negative to
// the west).
void append_utc_offset(std::string& out, int minutes_east);

// The offset of a TZUTC line as other systems write it: "hhmm", with a
// '-' in front west of Greenwich (some write a '+' east of it), hours 0
// to 23 and minutes 0 to 59. Minutes east of UTC, or nullopt.
std::optional<int> parse_utc_offset(std::string_view text);

}  // namespace tallyrun
