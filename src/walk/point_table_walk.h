#pragma once

// The nodelist walk of pointlist mode.

#include <string>

#include "walk/walk_context.h"

namespace tallyrun {

struct PointTable;

// Pointlist mode: every node with points in the first point_count entries
// of the sorted table gets its points message, nodes of included nets
// without points the no-points message. Returns the number of nodes for
// which at least one point was found.
int walk_point_table(const WalkContext& walk, const PointTable& table, const std::string& nodelist_path,
                     int point_count);

}  // namespace tallyrun
