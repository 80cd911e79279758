#include "platform/speaker_posix.h"

namespace tallyrun::speaker {

// POSIX gives no program a speaker: the terminal's bell serves.
bool present(int) { return false; }

bool sound(int, int, unsigned) { return false; }

void silence(int) {}

}  // namespace tallyrun::speaker
