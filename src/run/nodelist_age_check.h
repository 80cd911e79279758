#pragma once

namespace tallyrun {

struct RunState;

// Resolves the nodelist segment and, when it is old, warns and (unless
// option -a) asks the operator whether to go on: error 98 unless the answer
// is Y, J or Enter.
void check_nodelist_age(RunState& run);

}  // namespace tallyrun
