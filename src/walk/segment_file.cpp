#include "walk/segment_file.h"

#include <algorithm>

#include "common/ascii.h"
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
    return SegmentFileNamer(pattern).name_of(node);
}

SegmentFileNamer::SegmentFileNamer(std::string_view pattern) : name_{std::string(pattern), false} {
    const std::size_t first = pattern.find('?', name_start(pattern));
    if (first == std::string_view::npos) {
        return;
    }
    first_ = first;
    width_ = 1;
    while (first + width_ < pattern.size() && pattern[first + width_] == '?') {
        ++width_;
    }
}

const SegmentFileName& SegmentFileNamer::name_of(std::uint16_t node) {
    if (width_ == 0) {
        return name_;
    }
    // The digits from the last, the run filled with leading zeros; a
    // number with more digits than the run leaves the pattern as it is.
    char* const run = name_.name.data() + first_;
    unsigned value = node;
    for (std::size_t i = width_; i > 0; --i) {
        run[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    name_.fits = value == 0;
    if (!name_.fits) {
        std::fill(run, run + width_, '?');
    }
    return name_;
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
