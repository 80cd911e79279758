#pragma once

#include <vector>

namespace tallyrun {

// The word that asks for a dry run: the whole run without a file made or
// changed. It is read before the option language, wherever it stands
// among the arguments, in any letter case (asked for in capitals it must
// not turn into a real run); any other spelling is an option word as
// before (--dry-run itself reads as option -d there).
inline constexpr const char* DRY_RUN_WORD = "--dry-run";

// The line a dry run ends with, however it ends.
inline constexpr const char* DRY_RUN_LAST_LINE = "Dry run: nothing written.\n";

// Takes every DRY_RUN_WORD out of the arguments (the first is the program
// name, which stays) and tells whether there was one.
bool take_dry_run_word(std::vector<const char*>& arguments);

}  // namespace tallyrun
