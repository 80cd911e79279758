#pragma once

#include <string>

#include "netmail/walk_context.h"

namespace tallyrun {

struct PointTable;

// Pointlist mode: every node with points in the first point_count entries
// of the sorted table gets its points message, nodes of included nets
// without points the no-points message. Returns the number of nodes for
// which at least one point was found.
int walk_point_table(const WalkContext& walk, const PointTable& table, const std::string& nodelist_path,
                     int point_count);

// Segment-file mode: every selected node gets a message quoting its own
// point segment file, or the no-points message. Returns the number of nodes
// whose file was found and read.
int walk_segment_files(const WalkContext& walk, const std::string& nodelist_path);

}  // namespace tallyrun
