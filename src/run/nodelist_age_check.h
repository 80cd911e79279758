#pragma once

#include <string_view>

namespace tallyrun {

struct RunState;

// Resolves the nodelist segment and, when it is old, warns and (unless
// option -a) asks the operator whether to go on: error 98 unless the answer
// is Y, J or Enter.
void check_nodelist_age(RunState& run);

// The question itself: "Continue? (Y/N) ", then the operator's key (or the
// time-out). Returns after a line end when the answer is Y, J or Enter
// (either case); any other answer, the time-out or ended input: error 98,
// with the line why (when not empty) after its message.
void ask_to_continue(RunState& run, std::string_view why = {});

}  // namespace tallyrun
