#pragma once

// The long options of the command line, in one table: the words, how they
// are written, where they may stand, which misspellings are refused and
// what the refusal says. No other part of the program compares a word with
// a long option's name.
//
// A long option is written with exactly two dashes and its name, in any
// letter case, anywhere among the arguments, and only on the command line
// (in TALLYRUN.CFG every word is an option word of the option language).
// A word that misses that form must not fall into the option language and
// mail: "-dryrun" would be option d, "-remind" option r with the subject
// "emind". So a word is refused, before anything is read or written,
//   - when it is "--" and two letters and no long option, or
//   - when its letters, its leading '-', '+' and '/' set aside, are the
//     name of a long option that mails or changes a mailing, or within two
//     edits of one, in any letter case, and it is not that option written
//     with exactly two dashes.
// A word whose letter is followed by '=' or ':' names an option letter and
// its value (r=Remind, -r:remind) and is never refused by the second rule.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/round_words.h"

namespace tallyrun {

enum class LongOption { help, version, dry_run, replies, replies_all, remind, resume };

struct LongOptionName {
    std::string_view word;  // as the operator writes it; any letter case counts
    LongOption option;
    // It mails or changes a mailing: every misspelling of it is refused,
    // whatever its prefix signs.
    bool guarded;
};

inline constexpr LongOptionName LONG_OPTIONS[] = {
    {"--help", LongOption::help, false},
    {"--version", LongOption::version, true},
    {"--dry-run", LongOption::dry_run, true},
    {"--replies", LongOption::replies, true},
    {"--replies=all", LongOption::replies_all, true},
    {"--remind", LongOption::remind, true},
    {"--resume", LongOption::resume, true},
};

// The long option a word is, in any letter case; none when it is none.
std::optional<LongOption> known_long_option(std::string_view word);

// The long option that a refused word is a typo of: the one at the fewest
// single-character edits (insert, delete, replace, swap of two neighbours;
// letter case and the prefix signs not counted), when that is at most two.
// Only the guarded ones for a word that does not begin with "--".
std::optional<std::string_view> closest_long_option(std::string_view word);

// What the console shows for a refused word: "Unknown option " and the
// word, a line "did you mean --x?" when it is close to a long option, and
// the pointer to the help, each on its own line. Empty for a word that is
// not refused.
std::string refused_word_text(std::string_view word);

// What the long options of a command line ask for.
struct LongOptionWords {
    // --help or --version, the first of them: that and nothing else.
    std::optional<LongOption> alone;
    bool dry_run = false;
    RoundWords round;
    // Not empty: the first refused word's text; the run ends with 20.
    std::string refusal;
};

// Takes every long option out of the arguments (the first is the program
// name, which stays) and tells what they ask for.
LongOptionWords take_long_options(std::vector<const char*>& arguments);

}  // namespace tallyrun
