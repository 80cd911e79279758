#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace tallyrun {

// A date and time that a calendar has: month 1 to 12, a day the month
// has (29 February only in a leap year), hour 0 to 23, minute 0 to 59,
// second 0 to 60 (a leap second). The one check of every date read.
bool is_valid_date_time(const LocalTime& t);

}  // namespace tallyrun
