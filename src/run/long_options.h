#pragma once

// The long options of the command line: words that begin with "--" and a
// name. A typo of one of them (--dryrun for --dry-run) must not be read as
// a one-letter option with a value and run for real, so every such word
// that is not one of the known names is refused.

#include <optional>
#include <string>
#include <string_view>

#include "run/round_words.h"

namespace tallyrun {

// Every long option the command line knows, as the operator writes it (any
// letter case counts). One table, so that a new one is added here alone.
inline constexpr std::string_view LONG_OPTIONS[] = {
    "--help", "--version", "--dry-run", REPLIES_WORD, REPLIES_ALL_WORD, REMIND_WORD,
};

// True for a word that the command line reads as a long option: "--" and
// then two letters. A word such as "--d" or "--b=file" is not one: it stays
// an option word of the option language (option -d, -b) as before.
bool is_long_option_word(std::string_view word);

// The known long option that the word spells, in any letter case; none
// when it spells none.
std::optional<std::string_view> known_long_option(std::string_view word);

// The known long option that a word of an unknown one is a typo of: the
// one at the fewest single-character edits (insert, delete, replace, swap
// of two neighbours; letter case not counted), when that is at most two.
std::optional<std::string_view> closest_long_option(std::string_view word);

// What the console shows for a refused long option: "Unknown option "
// and the word, a line "did you mean --x?" when it is close to a known
// one, and the pointer to the help, each on its own line. Empty for a word
// that is no long option or a known one.
std::string unknown_long_option_text(std::string_view word);

}  // namespace tallyrun
