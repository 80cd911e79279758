#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace tallyrun {

// The local wall clock's reading at a calendar moment, by the C library's
// conversion of the system (localtime_r, localtime_s); nothing when it
// cannot convert the moment.
std::optional<LocalTime> local_reading_of(std::int64_t seconds);

}  // namespace tallyrun
