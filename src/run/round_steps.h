#pragma once

namespace tallyrun {

struct RunState;

// The steps of a run that concern the rounds: the record of what it
// mails, the report of the answers, and the reminder.

// Every run that may mail: each message it publishes gets its line in the
// record, carrying the run's start and process number, and whether it is
// a reminder (--remind).
void start_round_record(RunState& run);

// --remind: the nodes that answered the last round (see
// find_round_answers) go on the exclusion list, so that the walk passes
// them over and the list of the excluded shows them, and the walk mails
// no node that the round did not mail. Errors of find_round_answers (31,
// 10).
void exclude_answered_nodes(RunState& run);

// --remind, after the walk: error 31 (fatal) when the walk met none of
// the round's nodes, so that the reminder mailed nobody because the round
// is of other nodes than the run selects.
void check_reminder_met_round(RunState& run);

// --replies (and --replies=all): the report of the answers on the
// console, nothing written. Returns the run's exit code.
int report_replies(RunState& run);

}  // namespace tallyrun
