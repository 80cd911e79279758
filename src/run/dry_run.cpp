/*
 * Removes the dry-run words from the argument list in place, keeps the order of the rest, and
 * reports whether there were any.
 */
#include "run/dry_run.h"

#include <algorithm>
#include <string_view>

#include "platform/dos_wildcard.h"

namespace tallyrun {

bool take_dry_run_word(std::vector<const char*>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    auto options = arguments.begin() + 1;
    auto kept = std::remove_if(options, arguments.end(), [](const char* word) {
        return word != nullptr && equal_ignoring_case(word, DRY_RUN_WORD);
    });
    // Compared before the erase, which moves end() and invalidates kept.
    const bool found = kept != arguments.end();
    arguments.erase(kept, arguments.end());
    return found;
}

}  // namespace tallyrun
