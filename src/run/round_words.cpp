/*
 * Filters the round words out of the argument list in a single pass, setting flags as it meets
 * them; the other arguments keep their order for the option reading that follows.
 */
#include "run/round_words.h"

#include <algorithm>

#include "platform/dos_wildcard.h"

namespace tallyrun {

RoundWords take_round_words(std::vector<const char*>& arguments) {
    RoundWords words;
    // With no program name to skip, begin() + 1 below would lie past the end.
    if (arguments.empty()) {
        return words;
    }
    auto kept = std::remove_if(arguments.begin() + 1, arguments.end(), [&words](const char* word) {
        if (word == nullptr) {
            return false;
        }
        if (equal_ignoring_case(word, REPLIES_WORD)) {
            words.replies = true;
            return true;
        }
        if (equal_ignoring_case(word, REPLIES_ALL_WORD)) {
            words.replies = true;
            words.replies_all = true;
            return true;
        }
        if (equal_ignoring_case(word, REMIND_WORD)) {
            words.remind = true;
            return true;
        }
        return false;
    });
    arguments.erase(kept, arguments.end());
    return words;
}

}  // namespace tallyrun
