/*
 * Packs a local time into the DOS date and time words and turns the date word back into text. The
 * taken flag links the two: it is set only after the range check, and without it the text stays
 * empty.
 */
#include "message/segment_file_date.h"

#include "common/month_names.h"
#include "common/number_text.h"

namespace tallyrun {

SegmentFileDate segment_file_date_of(const LocalTime& local) {
    SegmentFileDate result;
    // Checked before packing, as a larger value would spill into the neighbouring bits; seven bits
    // of year end at 1980 + 127 = 2107.
    if (local.year < 1980 || local.year > 1980 + 127 || local.month < 1 || local.month > 12 || local.day < 1 ||
        local.day > 31) {
        return result;
    }
    // 2026-12-25 gives 46 << 9 | 12 << 5 | 25 = 0x5D99.
    result.date = static_cast<std::uint16_t>(((local.year - 1980) << 9) | (local.month << 5) | local.day);
    result.time = static_cast<std::uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2));
    result.taken = true;
    return result;
}

void append_segment_file_date_text(std::string& out, const SegmentFileDate& date) {
    if (!date.taken) {
        return;
    }
    const int day = date.date & 0x1F;
    const int month = (date.date >> 5) & 0x0F;
    const int year = 1980 + (date.date >> 9);
    append_zero_padded(out, day);
    out += ' ';
    out += month_name(month);
    out += ' ';
    append_zero_padded(out, year);
}

std::string segment_file_date_text(const SegmentFileDate& date) {
    std::string text;
    append_segment_file_date_text(text, date);
    return text;
}

}  // namespace tallyrun
