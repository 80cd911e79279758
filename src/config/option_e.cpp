#include "config/option_e.h"

#include <cstdint>
#include <optional>

#include "config/option_word.h"
#include "config/options.h"
#include "config/recent_segments.h"
#include "config/settings.h"
#include "lists/address_lists.h"

namespace tallyrun {
namespace {

// A field of the exclude form holds at most this many digits.
constexpr std::size_t EXCLUDE_FIELD_DIGITS = 10;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char apply_exclude_form(const OptionTarget& target, std::string_view value) {
    OptionState& carry = target.option_state;
    std::size_t pos = 0;
    while (pos < value.size()) {
        if (!is_decimal_digit(value[pos])) {
            return value[pos];  // a field without a number
        }
        std::uint16_t number = 0;
        if (char offending = read_u16_digits(value, pos, number, EXCLUDE_FIELD_DIGITS)) {
            return offending;
        }
        char decider = pos < value.size() ? value[pos] : '\0';
        switch (decider) {
            case ':': carry.exclude_zone = number; break;
            case '/': carry.exclude_net = number; break;
            case ',':
            case '\0': target.exclude_list.append({carry.exclude_zone, carry.exclude_net, number}); break;
            default: return decider;
        }
        ++pos;
    }
    return 0;
}

// The age limit, read like "%d": blanks and a sign may stand in front of
// the digits. False when no digit stands there; pos then stays. Otherwise
// pos moves behind the digits, and age is set only when the number fits a
// signed 16-bit day count: one beyond it would wrap into another limit, so
// it sets none.
bool read_age(std::string_view text, std::size_t& pos, std::optional<std::int16_t>& age) {
    std::size_t at = pos;
    while (at < text.size() && is_scan_space(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || !is_decimal_digit(text[at])) {
        return false;
    }
    const std::int32_t limit = negative ? 32768 : 32767;
    std::int32_t value = 0;
    bool fits = true;
    for (; at < text.size() && is_decimal_digit(text[at]); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > limit) {
            fits = false;
            value = limit;  // no further digit can bring it back
        }
    }
    pos = at;
    if (fits) {
        age = static_cast<std::int16_t>(negative ? -value : value);
    }
    return true;
}

char apply_recent_form(const OptionTarget& target, std::string_view text) {
    Settings& s = target.settings;
    std::size_t pos = 0;
    std::optional<std::int16_t> age;
    const bool have_number = read_age(text, pos, age);
    std::string_view pattern;
    if (have_number && pos < text.size() && text[pos] == ',') {
        ++pos;
        std::size_t end = pos;
        while (end < text.size() && !is_blank(text[end])) {
            ++end;
        }
        pattern = text.substr(pos, end - pos);
    }
    if (pattern.size() > SETTINGS_TEXT_MAX) {
        return pattern[SETTINGS_TEXT_MAX];  // a cut pattern would scan other files
    }
    if (age) {
        s.recent_max_age = *age;
    }
    if (!pattern.empty()) {
        s.recent_spec.assign(pattern);
    }
    const RecentScan scan{target.recent_list, target.reporter, s.own_address.node_address.zone, s.recent_max_age,
                          target.kept_listing};
    scan_recent_segments(scan, target.files, target.clock, s.recent_spec);
    return 0;
}

}  // namespace

char set_excluded_or_recent(const OptionTarget& target, const OptionWord& word) {
    if (word.value.empty()) {
        return 0;
    }
    if (word.value[0] == '-') {
        return apply_recent_form(target, word.value.substr(1));
    }
    return apply_exclude_form(target, word.value);
}

}  // namespace tallyrun
