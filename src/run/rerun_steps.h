#pragma once

#include <string>

namespace tallyrun {

struct RunState;

// The steps of a run that concern the runs before it: a warning before it
// mails nodes again that a run mailed a moment ago, and the end of a run
// that was stopped part-way (--resume).

// How long after a run another one that mails its nodes is warned.
inline constexpr long long RERUN_WINDOW_SECONDS = 24 * 60 * 60;

// Before the first message: when TALLYRUN.RND shows that some of the nodes
// that the walk is about to mail were mailed within RERUN_WINDOW_SECONDS,
// "Warning: N of the nodes to mail were mailed M minutes ago
// (TALLYRUN.RND)." on the console and in the log (the time since the
// latest of those runs). The run goes on. Which nodes the walk will mail
// is found by a pass over the inputs that writes nothing, made only when
// the record names a node of that time.
void warn_of_recent_mailing(RunState& run, const std::string& nodelist_path);

// --resume, before the walk: the nodes that the stopped run (the last of
// the record, with the runs it resumed) mailed are passed over, and a line
// says so. Error 31 (fatal) when the record is missing, cannot be read or
// holds no run.
void take_over_stopped_run(RunState& run);

// --resume, after the walk: when it mailed nothing, the line that says the
// last run had mailed every node of the selection.
void report_resume_end(RunState& run);

}  // namespace tallyrun
