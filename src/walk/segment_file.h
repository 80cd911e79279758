#pragma once

// A node's own point segment file: its name, built from the pattern of the
// recent form of option E, and the counting of its points.

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyrun {

// The name of a node's point segment file.
struct SegmentFileName {
    std::string name;   // the pattern with the node number in place of its '?' run
    bool fits = false;  // false: the number has more digits than the run has '?'
};

// True when the name and extension of the pattern hold a '?', the place
// of the node number.
bool has_node_number_place(std::string_view pattern);

// The pattern with its first run of '?' (in the name and extension, where
// the recent scan looks for the number as well) replaced by the node number
// written with leading zeros to the run's length. When the number does not
// fit, or there is no '?', the name is the pattern unchanged and fits false.
SegmentFileName segment_file_name(std::string_view pattern, std::uint16_t node);

// segment_file_name() of one pattern for node after node: the place of the
// number is found once, and each name is written over the last in one text
// that keeps its room. The pass and the walk ask for every node they
// select, tens of thousands in a large region.
class SegmentFileNamer {
public:
    explicit SegmentFileNamer(std::string_view pattern);
    // What segment_file_name(pattern, node) gives, until the next call.
    const SegmentFileName& name_of(std::uint16_t node);

private:
    std::size_t first_ = 0;  // of the '?' run
    std::size_t width_ = 0;  // 0: the pattern has no place for the number
    SegmentFileName name_;
};

// Counts the points of one quoted file line by line. It understands three
// layouts: a "Boss," line followed by point lines that begin with a comma
// and a digit, or with Pvt, Hold or Down (any letter case), a comma and a
// digit; point lines that each begin with "Point,"; and neither mark,
// where every line but comments and empty lines is a point. What was
// counted before the first mark of a kind is taken back when it is met.
class SegmentPointCounter {
public:
    // The change of the node's count that the line makes: +1 for a point
    // line, minus the points so far when the line takes them back, else 0.
    // line: one line as read, its LF included when present.
    int add_line(std::string_view line);
    int points() const { return points_; }

private:
    bool boss_seen_ = false;
    bool point_seen_ = false;
    int points_ = 0;
};

}  // namespace tallyrun
