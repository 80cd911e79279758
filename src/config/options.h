#pragma once

#include <string_view>

#include "config/option_target.h"

namespace tallyrun {

// Interprets the arguments after the program name, in order; the first
// offending character, or 0 when all were accepted.
char apply_arguments(const OptionTarget& target, int argc, const char* const* argv);

// Interprets one option word: 0 when accepted or ignored, else the
// offending character.
char apply_option(const OptionTarget& target, std::string_view word);

}  // namespace tallyrun
