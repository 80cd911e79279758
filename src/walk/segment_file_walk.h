#pragma once

// The nodelist walk of segment-file mode.

#include <string>

#include "walk/walk_context.h"

namespace tallyrun {

// Segment-file mode: every selected node gets a message quoting its own
// point segment file, or the no-points message when no file of its name is
// there. Returns the number of nodes whose file was found and read. Error
// 14 (fatal), before the node's message, when the pattern's directory is
// there but cannot be listed, or a node's file is there but cannot be read
// to its end (also when it is no regular file).
int walk_segment_files(const WalkContext& walk, const std::string& nodelist_path);

// The segment-file half of check_walk_inputs(): the walk's selection of
// the segment's nodes, each node's file read to its end. Returns the
// entries read (NodeCursor::entries_read).
int check_segment_file_inputs(const WalkContext& walk, const std::string& nodelist_path);

}  // namespace tallyrun
