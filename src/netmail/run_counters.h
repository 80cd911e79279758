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
};

}  // namespace tallyrun
