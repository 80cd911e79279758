#include "platform/clock.h"

#include <ctime>

namespace tallyrun {

std::int64_t RealClock::now_seconds() { return std::time(nullptr); }

LocalTime RealClock::now_local() { return local_time_of(now_seconds()); }

}  // namespace tallyrun
