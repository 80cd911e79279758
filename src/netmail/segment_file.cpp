/*
 * Puts a node number into the question marks of a file name pattern, and counts a segment file's
 * points line by line, starting over once a line reveals its format.
 */
#include "netmail/segment_file.h"

#include "common/ascii.h"
#include "common/format.h"
#include "platform/dos_path.h"

namespace tallyrun {
namespace {

// Where the name and extension of the pattern begin.
std::size_t name_start(std::string_view pattern) {
    std::size_t separator = pattern.rfind(PATH_SEPARATOR);
    return separator == std::string_view::npos ? 0 : separator + 1;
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
    std::string digits = format("%0*d", static_cast<int>(width), static_cast<int>(node));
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
        // After three plain lines the first Boss line returns -3, which keeps a caller's running
        // sum equal to points_.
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
    // Before any Boss or Point line, each line that gets here counts. Later ",7" counts only after
    // a Boss line, and the first Point line counts itself after its reset.
    const bool counts = (!boss_seen_ && !point_seen_) ||
                        (boss_seen_ && line.size() > 1 && line[0] == ',' && is_decimal_digit(line[1])) ||
                        (point_seen_ && point_line);
    if (counts) {
        ++points_;
    }
    return points_ - before;
}

}  // namespace tallyrun
