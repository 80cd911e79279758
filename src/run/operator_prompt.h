#pragma once

namespace tallyrun {

struct Platform;

inline constexpr int PROMPT_TIMEOUT = 300;

// Waits for the operator's key, with the rising three-tone signal repeated
// every 16 seconds while nobody answers. Returns the key's code (0 to 255;
// a printable key is echoed to the console), or 0 when the time-out passed
// or the input has ended. The speaker is off on return.
int wait_for_key(Platform& platform, int timeout_seconds);

}  // namespace tallyrun
