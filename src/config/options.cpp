#include "config/options.h"

#include <algorithm>
#include <array>

#include "config/option_e.h"
#include "config/option_i.h"
#include "config/option_word.h"
#include "config/settings.h"
#include "platform/dos_path.h"

namespace tallyrun {
namespace {

constexpr const char* DEFAULT_LOG_FILE = "TALLYRUN.LOG";

// Every '_' becomes a blank, except one that directly follows a '%' when
// keep_percent_codes is set (the subject's %_ code).
void underscores_to_blanks(std::string& text, bool keep_percent_codes) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && !(keep_percent_codes && i > 0 && text[i - 1] == '%')) {
            text[i] = ' ';
        }
    }
}

char option_zero(const OptionTarget& target, const OptionWord& w) {
    target.settings.query_node_zero = w.plus && !w.minus;
    return 0;
}

char option_a(const OptionTarget& target, const OptionWord& w) {
    target.settings.ask_on_old_nodelist = !w.minus;
    return 0;
}

char option_b(const OptionTarget& target, const OptionWord& w) {
    if (!w.has_value()) {
        return 0;
    }
    Settings& s = target.settings;
    return store_name(w.minus ? s.no_points_body_file : s.points_body_file, w.value, SETTINGS_TEXT_MAX);
}

char option_c(const OptionTarget& target, const OptionWord& w) {
    target.settings.crash = !w.minus;
    return 0;
}

char option_d(const OptionTarget& target, const OptionWord& w) {
    target.settings.include_down = w.plus && !w.minus;
    return 0;
}

char option_f(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    s.use_sysop_name = w.plus && !w.minus;
    if (w.has_value()) {
        set_text(s.sysop_name, w.value);
    }
    underscores_to_blanks(s.sysop_name, false);
    return 0;
}

char option_h(const OptionTarget& target, const OptionWord& w) {
    (w.plus ? target.settings.include_hold : target.settings.hold) = !w.minus;
    return 0;
}

char option_k(const OptionTarget& target, const OptionWord& w) {
    target.settings.kill_sent = !w.minus;
    return 0;
}

char option_l(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    std::string_view name = w.has_value() ? w.value : std::string_view(DEFAULT_LOG_FILE);
    if (char offending = store_name(s.log_file, name, SETTINGS_TEXT_MAX)) {
        return offending;
    }
    s.log_mode = w.minus ? 2 : 1;
    return 0;
}

char option_m(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    if (w.has_value()) {
        // The field holds the trailing separator too, so a name without one
        // has a character less.
        bool has_separator = w.value.back() == PATH_SEPARATOR;
        std::size_t room = has_separator ? NETMAIL_DIR_MAX : NETMAIL_DIR_MAX - 1;
        if (char offending = store_name(s.netmail_dir, w.value, room)) {
            return offending;
        }
    }
    // Without a value an empty directory stays empty: "/" would be the root.
    ensure_trailing_separator(s.netmail_dir);
    return 0;
}

char option_n(const OptionTarget& target, const OptionWord& w) {
    return w.has_value() ? store_name(target.settings.nodelist_name, w.value, SETTINGS_TEXT_MAX) : 0;
}

char option_p(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    if (w.has_value()) {
        if (char offending = store_name(s.pointlist_name, w.value, SETTINGS_TEXT_MAX)) {
            return offending;
        }
    }
    if (w.plus) {
        s.pointlist_mode = true;
    }
    if (w.minus) {
        s.pointlist_mode = false;
    }
    if (w.has_value() && !w.minus) {
        s.pointlist_mode = true;
    }
    return 0;
}

char option_r(const OptionTarget& target, const OptionWord& w) {
    std::string& field = w.minus ? target.settings.no_points_subject : target.settings.subject;
    if (w.has_value()) {
        set_text(field, w.value);
    }
    underscores_to_blanks(field, true);
    return 0;
}

char option_s(const OptionTarget& target, const OptionWord& w) {
    if (w.has_value()) {
        set_text(target.settings.own_address_text, w.value);
    }
    return 0;
}

char option_x(const OptionTarget& target, const OptionWord& w) {
    target.settings.skip_coordinators = w.minus;
    return 0;
}

// z=zone takes the zone only from a value that begins with its digits,
// blanks aside; anything else (a sign, a letter) leaves the zone as it is,
// the word still accepted. A zone beyond 65535 would wrap into another
// zone, so it rejects the word.
char option_z(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    std::string_view v = w.value;
    std::size_t pos = 0;
    while (pos < v.size() && is_scan_space(v[pos])) {
        ++pos;
    }
    if (pos < v.size() && is_decimal_digit(v[pos])) {
        std::uint16_t zone = 0;
        if (char offending = read_u16_digits(v, pos, zone)) {
            return offending;
        }
        s.walk_zone = zone;
    }
    s.query_zone = s.walk_zone;
    return 0;
}

using OptionAction = char (*)(const OptionTarget&, const OptionWord&);

struct OptionLetter {
    char letter;
    OptionAction apply;
};

// The option letters and what each does; a letter that is not here is
// rejected as the offending character.
constexpr std::array<OptionLetter, 18> OPTION_LETTERS = {{
    {'0', option_zero}, {'A', option_a},     {'B', option_b}, {'C', option_c},
    {'D', option_d},    {'E', apply_option_e}, {'F', option_f}, {'H', option_h},
    {'I', apply_option_i}, {'K', option_k},  {'L', option_l}, {'M', option_m},
    {'N', option_n},    {'P', option_p},     {'R', option_r}, {'S', option_s},
    {'X', option_x},    {'Z', option_z},
}};

}  // namespace

char apply_option(const OptionTarget& target, std::string_view word) {
    OptionWord parsed;
    if (!split_option_word(word, parsed)) {
        return 0;
    }
    auto entry = std::find_if(OPTION_LETTERS.begin(), OPTION_LETTERS.end(),
                              [&](const OptionLetter& o) { return o.letter == parsed.letter; });
    if (entry == OPTION_LETTERS.end()) {
        return parsed.letter;
    }
    return entry->apply(target, parsed);
}

char apply_arguments(const OptionTarget& target, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (char offending = apply_option(target, argv[i])) {
            return offending;
        }
    }
    return 0;
}

}  // namespace tallyrun
