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
        // The text is changed in place, but a '%' never is, so looking back one character is
        // reliable: with the codes kept, "a%__b" becomes "a%_ b".
        if (text[i] == '_' && !(keep_percent_codes && i > 0 && text[i - 1] == '%')) {
            text[i] = ' ';
        }
    }
}

char set_query_node_zero(const OptionTarget& target, const OptionWord& w) {
    // Only a '+' without a '-' switches this on, so a later plain "0" undoes an earlier "+0".
    target.settings.query_node_zero = w.plus && !w.minus;
    return 0;
}

char set_ask_on_old_nodelist(const OptionTarget& target, const OptionWord& w) {
    // A plain word switches this on as '+' does; a '-' switches it off even beside a '+'.
    target.settings.ask_on_old_nodelist = !w.minus;
    return 0;
}

char set_body_file(const OptionTarget& target, const OptionWord& w) {
    if (!w.has_value()) {
        return 0;
    }
    Settings& s = target.settings;
    // The '-' picks which of the two body files is named; the other keeps its name.
    return store_name(w.minus ? s.no_points_body_file : s.points_body_file, w.value, SETTINGS_TEXT_MAX);
}

char set_crash(const OptionTarget& target, const OptionWord& w) {
    target.settings.crash = !w.minus;
    return 0;
}

char set_include_down(const OptionTarget& target, const OptionWord& w) {
    target.settings.include_down = w.plus && !w.minus;
    return 0;
}

char set_sysop_name(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    // Set anew by every F word, so "f=Joe" stores the name but switches the flag off, while
    // "+f=Joe" does both.
    s.use_sysop_name = w.plus && !w.minus;
    if (w.has_value()) {
        set_text(s.sysop_name, w.value);
    }
    // Runs without a value too, so a name that was already in the settings loses its underscores
    // as well.
    underscores_to_blanks(s.sysop_name, false);
    return 0;
}

// The '+' picks the field and the '-' the value: "h" sets hold, "+h" sets include_hold, and "+-h"
// clears include_hold without touching hold.
char set_hold(const OptionTarget& target, const OptionWord& w) {
    (w.plus ? target.settings.include_hold : target.settings.hold) = !w.minus;
    return 0;
}

char set_kill_sent(const OptionTarget& target, const OptionWord& w) {
    target.settings.kill_sent = !w.minus;
    return 0;
}

char set_log(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    std::string_view name = w.has_value() ? w.value : std::string_view(DEFAULT_LOG_FILE);
    // The name is stored before the mode changes, so a rejected name leaves both as they were.
    // Without a value the default name replaces one given earlier.
    if (char offending = store_name(s.log_file, name, SETTINGS_TEXT_MAX)) {
        return offending;
    }
    s.log_mode = w.minus ? LogOpenMode::truncate : LogOpenMode::append;
    return 0;
}

char set_netmail_dir(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    if (w.has_value()) {
        // The field holds the trailing separator too, so a name without one
        // has a character less.
        bool has_separator = is_path_separator(w.value.back());
        std::size_t room = has_separator ? NETMAIL_DIR_MAX : NETMAIL_DIR_MAX - 1;
        if (char offending = store_name(s.netmail_dir, w.value, room)) {
            return offending;
        }
    }
    // Without a value an empty directory stays empty: "/" would be the root.
    ensure_trailing_separator(s.netmail_dir);
    return 0;
}

char set_nodelist(const OptionTarget& target, const OptionWord& w) {
    return w.has_value() ? store_name(target.settings.nodelist_name, w.value, SETTINGS_TEXT_MAX) : 0;
}

char set_pointlist(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    if (w.has_value()) {
        if (char offending = store_name(s.pointlist_name, w.value, SETTINGS_TEXT_MAX)) {
            return offending;
        }
    }
    // The order decides: a '-' overrides a '+', and a value switches the mode on only without a
    // '-'. So "-p=LIST" stores the name with the mode off, and a bare "p" changes nothing.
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

char set_subject(const OptionTarget& target, const OptionWord& w) {
    std::string& field = w.minus ? target.settings.no_points_subject : target.settings.subject;
    if (w.has_value()) {
        set_text(field, w.value);
    }
    // The "%_" code must survive here, as a blank in its place would break it. A second pass over
    // a stored subject changes nothing more.
    underscores_to_blanks(field, true);
    return 0;
}

char set_own_address(const OptionTarget& target, const OptionWord& w) {
    if (w.has_value()) {
        set_text(target.settings.own_address_text, w.value);
    }
    return 0;
}

char set_skip_coordinators(const OptionTarget& target, const OptionWord& w) {
    target.settings.skip_coordinators = w.minus;
    return 0;
}

// z=zone takes the zone only from a value that begins with its digits,
// blanks aside; anything else (a sign, a letter) leaves the zone as it is,
// the word still accepted. A zone beyond 65535 would wrap into another
// zone, so it rejects the word.
char set_zone(const OptionTarget& target, const OptionWord& w) {
    Settings& s = target.settings;
    std::string_view v = w.value;
    std::size_t pos = 0;
    while (pos < v.size() && is_scan_space(v[pos])) {
        ++pos;
    }
    if (pos < v.size() && is_decimal_digit(v[pos])) {
        std::uint16_t zone = 0;
        // What follows the digits is ignored: "z=2x" gives zone 2. "z=70000" returns its last '0'
        // before either zone has changed.
        if (char offending = read_u16_digits(v, pos, zone)) {
            return offending;
        }
        s.walk_zone = zone;
    }
    // Done without a number too, so a bare "z" sets the query zone to the walk zone already held.
    s.query_zone = s.walk_zone;
    return 0;
}

using OptionAction = char (*)(const OptionTarget&, const OptionWord&);

// The letter must be upper case, because the lookup compares it with the letter the split has
// upper-cased.
struct OptionLetter {
    char letter;
    OptionAction apply;
};

// The option letters and what each does; a letter that is not here is
// rejected as the offending character.
constexpr std::array<OptionLetter, 18> OPTION_LETTERS = {{
    {'0', set_query_node_zero},
    {'A', set_ask_on_old_nodelist},
    {'B', set_body_file},
    {'C', set_crash},
    {'D', set_include_down},
    {'E', set_excluded_or_recent},
    {'F', set_sysop_name},
    {'H', set_hold},
    {'I', set_include_nets},
    {'K', set_kill_sent},
    {'L', set_log},
    {'M', set_netmail_dir},
    {'N', set_nodelist},
    {'P', set_pointlist},
    {'R', set_subject},
    {'S', set_own_address},
    {'X', set_skip_coordinators},
    {'Z', set_zone},
}};

}  // namespace

char apply_option(const OptionTarget& target, std::string_view word) {
    OptionWord parsed;
    if (!split_option_word(word, parsed)) {
        // An ignored word, such as an empty one or a comment, counts as accepted.
        return 0;
    }
    auto entry = std::find_if(OPTION_LETTERS.begin(), OPTION_LETTERS.end(),
                              [&](const OptionLetter& o) { return o.letter == parsed.letter; });
    if (entry == OPTION_LETTERS.end()) {
        // The letter comes back upper-cased: "q=1" yields 'Q'.
        return parsed.letter;
    }
    return entry->apply(target, parsed);
}

char apply_arguments(const OptionTarget& target, int argc, const char* const* argv) {
    // Starts at 1 because argv[0] is by convention the program's name.
    for (int i = 1; i < argc; ++i) {
        if (char offending = apply_option(target, argv[i])) {
            return offending;
        }
    }
    return 0;
}

}  // namespace tallyrun
