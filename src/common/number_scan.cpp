#include "common/number_scan.h"

#include "common/ascii.h"

namespace tallyrun {

std::optional<std::uint32_t> scan_unsigned(std::string_view text, std::size_t& pos) {
    std::size_t at = pos;
    while (at < text.size() && is_scan_space(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // "-x" fails here, with pos still in front of the blanks and the sign.
    if (at >= text.size() || !is_decimal_digit(text[at])) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    while (at < text.size() && is_decimal_digit(text[at])) {
        value = value * 10u + static_cast<std::uint32_t>(text[at] - '0');
        ++at;
    }
    pos = at;
    // "-1" gives 4294967295, which scan_signed turns into -1.
    return negative ? 0u - value : value;
}

std::optional<std::int32_t> scan_signed(std::string_view text, std::size_t& pos) {
    std::optional<std::uint32_t> value = scan_unsigned(text, pos);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

}  // namespace tallyrun

namespace tallyrun {

std::optional<std::uint64_t> parse_decimal_digits(std::string_view text, std::size_t min_digits,
                                                  std::size_t max_digits) {
    if (text.size() < min_digits || text.size() > max_digits || text.size() > 19 || text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_decimal_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<std::uint32_t> parse_hex_digits(std::string_view text, std::size_t min_digits, std::size_t max_digits) {
    if (text.size() < min_digits || text.size() > max_digits || text.size() > 8 || text.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = hex_digit_value(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace tallyrun
