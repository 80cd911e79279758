/*
 * Both scans share one reader: it works on a copy of the position and stores it only on success,
 * and the signed form reinterprets the same 32 bits.
 */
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
