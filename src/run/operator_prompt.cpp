#include "run/operator_prompt.h"

#include "platform/platform.h"

namespace tallyrun {

// Placeholder until the operator prompt lands: answers like a time-out.
int wait_for_key(Platform&, int) { return 0; }

}  // namespace tallyrun
