#pragma once

#include <compare>
#include <cstdint>

namespace tallyrun {

// A moment on the local wall clock, as the run shows it in stamps, headers
// and message dates. month is 1 to 12, year is the full year.
struct LocalTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Earlier before later: the fields are in that order.
    friend auto operator<=>(const LocalTime&, const LocalTime&) = default;
};

// The clock of the machine. Tests pass a fake that moves only when told.
class Clock {
public:
    virtual ~Clock() = default;
    // Calendar time in whole seconds since 1 January 1970 (UTC).
    virtual std::int64_t now_seconds() = 0;
    // The current local date and time of day.
    virtual LocalTime now_local() = 0;
};

// Local date and time of a calendar moment, in the machine's time zone.
LocalTime local_time_of(std::int64_t seconds);

class RealClock final : public Clock {
public:
    std::int64_t now_seconds() override;
    LocalTime now_local() override;
};

}  // namespace tallyrun
