#include "lists/pointlist_reader.h"

#include "run/run_state.h"

namespace tallyrun {

// Placeholder until the pointlist reader lands.
int read_point(RunState&, TextFile&, std::size_t) { return READ_END; }

}  // namespace tallyrun
