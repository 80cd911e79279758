#pragma once

#include <string>

namespace tallyrun {

struct RunState;

// The error that stops a segment-file run whose point segment pattern (the
// recent form of option E) has no '?' for the node number, before any
// message is written; it is also the run's exit code.
inline constexpr int ERROR_NO_SEGMENT_PATTERN = 26;

// Pointlist mode: every node with points in the table gets its points
// message, nodes of included nets without points the no-points message.
// Returns the number of nodes for which at least one point was found.
int walk_point_table(RunState& run, const std::string& nodelist_path, int point_count);

// Segment-file mode: every selected node gets a message quoting its own
// point segment file, or the no-points message. Returns the number of nodes
// whose file was found and read.
int walk_segment_files(RunState& run, const std::string& nodelist_path);

}  // namespace tallyrun
