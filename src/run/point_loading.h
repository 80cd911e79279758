#pragma once

namespace tallyrun {

struct RunState;

// Sizes the point table from the free memory (error 99 when short), finds
// and reads the newest pointlist into it (errors 16, 15) and sorts it. A
// point beyond a full table ends reading with a warning and exit code 1.
// A pointlist that yields no point while it had rejected lines ends the
// run with error 30 before anything is mailed.
void load_point_table(RunState& run);

}  // namespace tallyrun
