#include "platform/write_signals.h"

namespace tallyrun {

// Windows sends no signal for a failing write: a pipe whose reader has gone
// and a full disk fail the write itself, which the run handles.
bool ignore_write_signals() { return true; }

}  // namespace tallyrun
