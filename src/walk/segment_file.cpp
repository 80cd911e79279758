#include "walk/segment_file.h"

#include "common/ascii.h"
#include "common/number_text.h"
#include "platform/dos_path.h"

namespace tallyrun {
namespace {

// True when the line begins with the comma and a digit of a plain point
// line, or with a status keyword that a point of a Boss segment may carry
// (Pvt, Hold or Down, any letter case), its comma and a digit.
bool is_boss_point_line(std::string_view line) {
    for (std::string_view keyword : {"", "PVT", "HOLD", "DOWN"}) {
        const std::size_t comma = keyword.size();
        if (line.size() > comma + 1 && line[comma] == ',' && is_decimal_digit(line[comma + 1]) &&
            equal_ignoring_case(line.substr(0, comma), keyword)) {
            return true;
        }
    }
    return false;
}

// Where the name and extension of the pattern begin.
std::size_t name_start(std::string_view pattern) {
    return name_start_of(pattern);
}

}  // namespace

bool has_node_number_place(std::string_view pattern) {
    return pattern.find('?', name_start(pattern)) != std::string_view::npos;
}

SegmentFileName segment_file_name(std::string_view pattern, std::uint16_t node) {
    SegmentFileName result{std::string(pattern), false};
    std::size_t first = pattern.find('?', name_start(pattern));
    if (first == std::string_view::npos) {
        return result;
    }
    std::size_t width = 1;
    while (first + width < pattern.size() && pattern[first + width] == '?') {
        ++width;
    }
    std::string digits;
    append_zero_padded(digits, node, static_cast<int>(width));
    if (digits.size() > width) {
        return result;
    }
    result.name.replace(first, width, digits);
    result.fits = true;
    return result;
}

int SegmentPointCounter::add_line(std::string_view line) {
    if (line.empty() || line[0] == ';' || line[0] == '\n') {
        return 0;
    }
    const int before = points_;
    if (line.starts_with("Boss,")) {
        if (!boss_seen_) {
            boss_seen_ = true;
            points_ = 0;
        }
        return points_ - before;
    }
    const bool point_line = line.starts_with("Point,");
    if (point_line && !point_seen_) {
        point_seen_ = true;
        points_ = 0;
    }
    const bool counts =
        (!boss_seen_ && !point_seen_) || (boss_seen_ && is_boss_point_line(line)) || (point_seen_ && point_line);
    if (counts) {
        ++points_;
    }
    return points_ - before;
}

}  // namespace tallyrun
