#include <ctime>

#include "platform/local_reading.h"

namespace tallyrun {

std::optional<LocalTime> local_reading_of(std::int64_t seconds) {
    std::time_t t = seconds;
    std::tm parts{};
    if (localtime_s(&parts, &t) != 0) {
        return std::nullopt;
    }
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace tallyrun
