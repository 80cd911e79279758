/*
 * Reads the system clock and breaks a moment down into local calendar fields.
 */
#include "platform/clock.h"

#include <ctime>

namespace tallyrun {

LocalTime local_time_of(std::int64_t seconds) {
    std::time_t t = seconds;
    std::tm parts{};
    // A moment that cannot be converted gives LocalTime's defaults, midnight on 1 January 1980.
    if (localtime_r(&t, &parts) == nullptr) {
        return LocalTime{};
    }
    // tm counts years from 1900 and months from 0.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::int64_t RealClock::now_seconds() { return std::time(nullptr); }

LocalTime RealClock::now_local() { return local_time_of(now_seconds()); }

}  // namespace tallyrun
