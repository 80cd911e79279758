/*
 * Turns minutes east of UTC into signed hhmm text and back, handling the sign apart from the
 * digits both ways.
 */
#include "common/utc_offset.h"

#include "common/number_scan.h"
#include "common/number_text.h"

namespace tallyrun {

void append_utc_offset(std::string& out, int minutes_east) {
    // Widened first: the magnitude of the lowest int does not fit an int.
    long long minutes = minutes_east;
    if (minutes < 0) {
        out += '-';
        // Made positive before the split, as / and % would otherwise give negative parts: -570
        // becomes 570, then 09 and 30.
        minutes = -minutes;
    }
    append_unsigned(out, static_cast<std::uint64_t>(minutes / 60), 2);
    append_unsigned(out, static_cast<std::uint64_t>(minutes % 60), 2);
}

std::optional<int> parse_utc_offset(std::string_view text) {
    int sign = 1;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    if (text.size() != 4) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> hours = parse_decimal_digits(text.substr(0, 2), 2, 2);
    const std::optional<std::uint64_t> minutes = parse_decimal_digits(text.substr(2), 2, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    // The sign covers hours and minutes alike: "-0930" gives -(9 * 60 + 30) = -570.
    return sign * static_cast<int>(*hours * 60 + *minutes);
}

}  // namespace tallyrun
