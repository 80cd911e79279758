#pragma once

#include <string>
#include <string_view>

namespace tallyrun {

// Character tests and changes on the bytes of the system's 8-bit texts,
// independent of any locale. They take an int so that a character read from
// a file (0 to 255, or the end of the file, -1) and a char of a text (negative
// above 127 where char is signed) are both answered without a cast.

// '0' to '9' only.
constexpr bool is_decimal_digit(int c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, 0-9 and a-f in either case; -1 for
// any other byte.
constexpr int hex_digit_value(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The white space that "%u" and "%d" skip in front of a number.
constexpr bool is_scan_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Upper-cases a..z only; every other byte stays as it is.
constexpr char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when the two texts are equal but for the letter case of a to z, as
// MS-DOS compares file names and the nodelist its keywords.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_ascii(a[i]) != upper_ascii(b[i])) {
            return false;
        }
    }
    return true;
}

// A control byte (below a blank, or DEL) of a text that goes where one
// would break something: a column of the record, a terminal.
constexpr bool is_control_byte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < ' ' || u == 0x7F;
}

// Appends the text with every control byte written as `instead`.
inline void append_scrubbed(std::string& out, std::string_view text, char instead) {
    const std::size_t start = out.size();
    out.append(text);  // whole, then scrubbed where it stands
    for (std::size_t k = start; k < out.size(); ++k) {
        if (is_control_byte(out[k])) {
            out[k] = instead;
        }
    }
}

}  // namespace tallyrun
