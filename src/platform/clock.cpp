#include "platform/clock.h"

#include <ctime>

#include "platform/local_reading.h"

namespace tallyrun {
namespace {

// Days from 1 January 1970 to the date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::int64_t calendar_seconds(const LocalTime& t) {
    return days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalTime local_time_of(std::int64_t seconds) { return zoned_time_of(seconds).local; }

ZonedTime zoned_time_of(std::int64_t seconds) {
    const std::optional<LocalTime> reading = local_reading_of(seconds);
    if (!reading) {
        return ZonedTime{};
    }
    const LocalTime& local = *reading;
    // The offset is what the local reading is ahead of UTC, worked out
    // from the reading itself rather than from a field that not every C
    // library has; whole minutes, as offsets are told (the odd seconds of
    // old local mean times are dropped).
    const std::int64_t local_seconds = calendar_seconds(local);
    return ZonedTime{local, static_cast<int>((local_seconds - seconds) / 60)};
}

std::int64_t RealClock::now_seconds() { return std::time(nullptr); }

ZonedTime RealClock::now_zoned() { return zoned_.of(now_seconds()); }

}  // namespace tallyrun
