#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/option_target.h"

namespace tallyrun {

class TextFile;

inline constexpr const char* CONFIG_FILE_NAME = "TALLYRUN.CFG";
inline constexpr std::size_t CONFIG_LINE_SIZE = 255;

// Interprets TALLYRUN.CFG of the current directory. 0 when the file is
// absent or every line was accepted; otherwise the offending character of
// the first rejected line, with line_number set to that line (from 1).
char read_config_file(const OptionTarget& target, int& line_number);

// Reads one line of at most size - 1 characters into line (the rest of a
// longer physical line is thrown away). False at the end of the file.
bool read_config_line(std::string& line, std::size_t size, TextFile& file);

// Interprets the arguments after the program name, in order; the first
// offending character, or 0 when all were accepted.
char apply_arguments(const OptionTarget& target, int argc, const char* const* argv);

// Interprets one option word: 0 when accepted or ignored, else the
// offending character.
char apply_option(const OptionTarget& target, std::string_view word);

}  // namespace tallyrun
