#pragma once

namespace tallyrun {

// The counters the walks keep and the summary prints. They are plain ints:
// a large region has more nodelist lines than a 16-bit count holds.
struct RunCounters {
    int nodes_read = 0;
    int points_handled = 0;
    int no_points_sent = 0;
    // Number of the message file chosen or tried last; -1 before the first.
    int message_number = -1;
    // The messages the walk has written: how many, and the numbers of the
    // first and the last (numbers only grow in a walk), so that a run that
    // ends with an error after some of them can say which.
    int messages_written = 0;
    int first_message_written = 0;
    int last_message_written = 0;
    // --remind: the nodes met that the round mailed.
    int round_nodes_met = 0;
};

}  // namespace tallyrun
