/*
 * Reads an FTN address from left to right with one position that take_number and take_char move
 * forward. Zone, net and node are required, point and domain optional, and the position must end
 * at the end of the text.
 */
#include "common/ftn_address_text.h"

#include <cstdint>

namespace tallyrun {
namespace {

// Reads one number of the address at pos and moves pos behind it.
std::optional<std::uint16_t> take_number(std::string_view text, std::size_t& pos) {
    std::uint32_t value = 0;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // A sixth digit is refused before it is added, leading zeros counted too, so value never
        // exceeds 99999 and cannot overflow 32 bits.
        if (pos - start == 5) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        ++pos;
    }
    if (pos == start || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// On a mismatch pos stays where it was, so an optional '.' or '@' can be tried without losing the
// place.
bool take_char(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<FtnAddress> parse_ftn_address(std::string_view text) {
    std::size_t pos = 0;
    FtnAddress address;
    std::optional<std::uint16_t> zone = take_number(text, pos);
    if (!zone || !take_char(text, pos, ':')) {
        return std::nullopt;
    }
    std::optional<std::uint16_t> net = take_number(text, pos);
    if (!net || !take_char(text, pos, '/')) {
        return std::nullopt;
    }
    std::optional<std::uint16_t> node = take_number(text, pos);
    if (!node) {
        return std::nullopt;
    }
    address.node_address = {*zone, *net, *node};
    if (take_char(text, pos, '.')) {
        std::optional<std::uint16_t> point = take_number(text, pos);
        if (!point) {
            return std::nullopt;
        }
        address.point = *point;
    }
    if (take_char(text, pos, '@')) {
        // A domain is a word of its own; it says nothing of the numbers.
        if (pos == text.size()) {
            return std::nullopt;
        }
        for (; pos < text.size(); ++pos) {
            const unsigned char c = static_cast<unsigned char>(text[pos]);
            if (c <= ' ' || c >= 0x7F) {
                return std::nullopt;
            }
        }
    }
    // Catches what no step consumed: "2:2801/0x" stops at the x and is refused, not read as
    // 2:2801/0.
    if (pos != text.size()) {
        return std::nullopt;
    }
    return address;
}

}  // namespace tallyrun
