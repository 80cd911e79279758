#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ascii.h"

namespace tallyrun {

// One option word taken apart: the prefix marks, the option letter
// (upper-cased) and the value behind it, exactly as written.
struct OptionWord {
    bool minus = false;  // a '-' stood in the prefix run
    bool plus = false;   // a '+' stood in the prefix run
    char letter = 0;
    std::string_view value;  // points into the word; empty when there is none

    bool has_value() const { return !value.empty(); }
};

// Splits a word into prefix run, letter and value (one '=' or ':' right
// after the letter is passed over). False when the word is to be ignored:
// empty, a comment (';', CR or LF first) or nothing but prefix characters.
// A NUL byte ends the word, as it ends the text of an argument.
bool split_option_word(std::string_view word, OptionWord& out);

// Reads the digits at pos into a 16-bit number. On success pos stands
// behind the digits. When a digit would carry the number beyond 65535, or
// when more than max_digits digits stand there, that digit is the offending
// character: it comes back and pos stands on it. 0 when all was read.
char read_u16_digits(std::string_view text, std::size_t& pos, std::uint16_t& number,
                     std::size_t max_digits = std::string_view::npos);

// Stores a file or directory name into a text setting of max_length
// characters. A longer name is not cut (a cut name names another file):
// the field stays and the first character that does not fit comes back.
char store_name(std::string& field, std::string_view value, std::size_t max_length);

}  // namespace tallyrun
