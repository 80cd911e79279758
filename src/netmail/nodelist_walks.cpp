#include "netmail/nodelist_walks.h"

#include "run/run_state.h"

namespace tallyrun {

// Placeholder until the walks land: no message is written.
int walk_point_table(RunState& run, const std::string&, int) {
    run.counters.nodes_read = 0;
    run.counters.points_handled = 0;
    return 0;
}

int walk_segment_files(RunState& run, const std::string&) {
    run.counters.nodes_read = 0;
    run.counters.points_handled = 0;
    return 0;
}

}  // namespace tallyrun
