#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace tallyrun {

// The file date of a node's point segment file in the DOS layout: the date
// word holds the day in bits 0-4, the month in bits 5-8 and the year less
// 1980 in bits 9-15. taken is false where no file date was read.
struct SegmentFileDate {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    bool taken = false;
};

// The DOS date and time words of a local moment (seconds in steps of two).
// A moment outside 1980 to 2107, which the date word cannot hold, gives a
// date that is not taken.
SegmentFileDate segment_file_date_of(const LocalTime& local);

// "%d %s %d": day, month abbreviation ("***" outside 1 to 12), full year.
// Empty when no date was taken. The append form adds it to out.
std::string segment_file_date_text(const SegmentFileDate& date);
void append_segment_file_date_text(std::string& out, const SegmentFileDate& date);

}  // namespace tallyrun
