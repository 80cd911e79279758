#pragma once

namespace tallyrun {

struct Platform;

inline constexpr int PROMPT_TIMEOUT = 300;

// Waits for the operator's key, with the rising three-tone signal repeated
// while nobody answers. Returns the key's code (echoed), or 0 when the
// time-out passed. The speaker is off on return.
int wait_for_key(Platform& platform, int timeout_seconds);

}  // namespace tallyrun
