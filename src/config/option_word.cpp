/*
 * Takes option words apart and gives the option handlers two checked ways to store a value. Both
 * helpers return 0 or the offending character, and write their output only on success, so a
 * rejected value leaves the old one standing.
 */
#include "config/option_word.h"

namespace tallyrun {

bool split_option_word(std::string_view word, OptionWord& out) {
    out = OptionWord{};
    word = word.substr(0, word.find('\0'));
    if (word.empty() || word[0] == ';' || word[0] == '\r' || word[0] == '\n') {
        return false;
    }
    std::size_t pos = 0;
    for (; pos < word.size(); ++pos) {
        char c = word[pos];
        if (c == '-') {
            out.minus = true;
        } else if (c == '+') {
            out.plus = true;
        } else if (c != '/') {
            break;
        }
    }
    if (pos == word.size()) {
        return false;
    }
    // Only one separator is dropped, so "-E:1:2/3" gives minus, 'E' and the value "1:2/3".
    out.letter = upper_ascii(word[pos++]);
    if (pos < word.size() && (word[pos] == '=' || word[pos] == ':')) {
        ++pos;
    }
    out.value = word.substr(pos);
    return true;
}

char read_u16_digits(std::string_view text, std::size_t& pos, std::uint16_t& number, std::size_t max_digits) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && is_decimal_digit(text[pos])) {
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - '0');
        // Tested before pos moves on, so value enters a round at 65535 or less and cannot overflow
        // 32 bits.
        if (value > 0xFFFFu || digits == max_digits) {
            return text[pos];
        }
        ++digits;
        ++pos;
    }
    number = static_cast<std::uint16_t>(value);
    return 0;
}

char store_name(std::string& field, std::string_view value, std::size_t max_length) {
    if (value.size() > max_length) {
        return value[max_length];
    }
    field.assign(value);
    return 0;
}

}  // namespace tallyrun
