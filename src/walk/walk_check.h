#pragma once

// The pass before the walk.

#include <string>

#include "walk/walk_context.h"

namespace tallyrun {

// The pass before the walk that makes a run all or nothing: every error
// that the inputs can cause ends the run here, before its first message,
// instead of after the messages of the lines before it (which a rerun
// would send again). It reads the nodelist segment to its end through the
// same cursor as the walk (every line split and its number checked), and
// in segment-file mode opens and reads to its end every point segment
// file that the walk will quote, selected as the walk selects them. Error
// 14 (fatal) also for a segment that holds no node line at all: it would
// mail nothing and end as if all were well. Writes nothing, keeps no
// counter and notes nothing in the ledger; what it reads is read again by
// the walk, so memory stays that of one line.
void check_walk_inputs(const WalkContext& walk, const std::string& nodelist_path);

}  // namespace tallyrun
