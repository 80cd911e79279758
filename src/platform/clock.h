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

// A local moment together with the offset from UTC in force at it, as a
// message dated in local time tells its readers: minutes east of
// Greenwich, negative to the west. A change of summer time shows in the
// offset, also when the local time itself repeats.
struct ZonedTime {
    LocalTime local;
    int utc_offset_minutes = 0;

    friend bool operator==(const ZonedTime&, const ZonedTime&) = default;
};

// The clock of the machine. Tests pass a fake that moves only when told.
class Clock {
public:
    virtual ~Clock() = default;
    // Calendar time in whole seconds since 1 January 1970 (UTC).
    virtual std::int64_t now_seconds() = 0;
    // The current local date and time of day with the offset from UTC in
    // force, taken together so that they belong to the same moment.
    virtual ZonedTime now_zoned() = 0;
    // The current local date and time of day.
    LocalTime now_local() { return now_zoned().local; }
};

// The seconds from 1 January 1970 00:00:00 to the date and time, both
// read in one and the same zone: the difference of two of them is the
// time between them by the calendar.
std::int64_t calendar_seconds(const LocalTime& t);

// Local date and time of a calendar moment, in the machine's time zone,
// and the same with that zone's offset at the moment.
LocalTime local_time_of(std::int64_t seconds);
ZonedTime zoned_time_of(std::int64_t seconds);

// zoned_time_of() that keeps its last answer: a large run dates hundreds
// of messages and report lines in each second, the files of a directory
// are often written in one go, many of them in one second, and the time
// zone rules cost more than all else of a date.
class RememberedZonedTime {
public:
    const ZonedTime& of(std::int64_t seconds) {
        if (!known_ || seconds != second_) {
            zoned_ = zoned_time_of(seconds);
            second_ = seconds;
            known_ = true;
        }
        return zoned_;
    }

private:
    bool known_ = false;
    std::int64_t second_ = 0;
    ZonedTime zoned_;
};

// The machine's clock. The local time of a second is worked out once.
class RealClock final : public Clock {
public:
    std::int64_t now_seconds() override;
    ZonedTime now_zoned() override;

private:
    RememberedZonedTime zoned_;
};

}  // namespace tallyrun
