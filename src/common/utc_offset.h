#pragma once

// The offset of a local time from UTC as FTN messages tell it in their
// TZUTC kludge line: hours and minutes as four digits, a '-' in front west
// of Greenwich and no '+' east of it ("0300", "-0500", "0000", "0530").

#include <string>

namespace tallyrun {

// Appends the hhmm text of an offset in minutes east of UTC (negative to
// the west).
void append_utc_offset(std::string& out, int minutes_east);

}  // namespace tallyrun
