#pragma once

namespace tallyrun {

// The line a dry run (--dry-run) ends with, however it ends.
inline constexpr const char* DRY_RUN_LAST_LINE = "Dry run: nothing written.\n";

}  // namespace tallyrun
