#include <ctime>

#include "platform/clock.h"

namespace tallyrun {

LocalTime local_time_of(std::int64_t seconds) {
    std::time_t t = seconds;
    std::tm parts{};
    if (localtime_r(&t, &parts) == nullptr) {
        return LocalTime{};
    }
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace tallyrun
