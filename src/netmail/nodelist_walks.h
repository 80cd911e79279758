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
// point segment file, or the no-points message when no file of its name is
// there. Returns the number of nodes whose file was found and read. Error
// 14 (fatal), before the node's message, when the pattern's directory is
// there but cannot be listed, or a node's file is there but cannot be read
// to its end (also when it is no regular file).
int walk_segment_files(const WalkContext& walk, const std::string& nodelist_path);

}  // namespace tallyrun
