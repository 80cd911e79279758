#pragma once

#include <vector>

namespace tallyrun {

// The words that ask for the steps after a mailing. Like the dry-run word
// they are read before the option language, wherever they stand among the
// arguments and in any letter case, and only on the command line (in
// TALLYRUN.CFG they are option words as before).
inline constexpr const char* REPLIES_WORD = "--replies";          // answers to the last round
inline constexpr const char* REPLIES_ALL_WORD = "--replies=all";  // answers to every round
inline constexpr const char* REMIND_WORD = "--remind";            // mail the silent nodes again

struct RoundWords {
    bool replies = false;
    bool replies_all = false;  // with replies
    bool remind = false;
};

// Takes every round word out of the arguments (the first is the program
// name, which stays) and tells which there were.
RoundWords take_round_words(std::vector<const char*>& arguments);

}  // namespace tallyrun
