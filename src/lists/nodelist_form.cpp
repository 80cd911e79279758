#include "lists/nodelist_form.h"

#include <algorithm>
#include <array>

#include "common/ascii.h"
#include "lists/point_table.h"

namespace tallyrun {
namespace {

enum class Keyword { none, ordinary, boss, point, pvt, hold, down, zone, region, host, hub };

struct KeywordEntry {
    std::string_view text;
    Keyword keyword;
};

constexpr std::array<KeywordEntry, 10> KEYWORDS{{
    {"", Keyword::ordinary},
    {"BOSS", Keyword::boss},
    {"POINT", Keyword::point},
    {"PVT", Keyword::pvt},
    {"HOLD", Keyword::hold},
    {"DOWN", Keyword::down},
    {"ZONE", Keyword::zone},
    {"REGION", Keyword::region},
    {"HOST", Keyword::host},
    {"HUB", Keyword::hub},
}};

constexpr std::size_t longest_keyword() {
    std::size_t longest = 0;
    for (const KeywordEntry& entry : KEYWORDS) {
        longest = std::max(longest, entry.text.size());
    }
    return longest;
}

// The keyword, its comma and the digit after it decide the form.
static_assert(LINE_FORM_WIDTH == longest_keyword() + 2, "LINE_FORM_WIDTH must cover the longest keyword");

Keyword keyword_of(std::string_view field) {
    for (const KeywordEntry& entry : KEYWORDS) {
        if (equal_ignoring_case(field, entry.text)) {
            return entry.keyword;
        }
    }
    return Keyword::none;
}

// The line without its LF and what follows it.
std::string_view line_text(std::string_view line) { return line.substr(0, line.find('\n')); }

// The keyword of a nodelist-form line, or none when the line is of another
// form: a known keyword or an empty first field, then ',' and a digit.
Keyword nodelist_keyword(std::string_view text) {
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma + 1 >= text.size() || !is_decimal_digit(text[comma + 1])) {
        return Keyword::none;
    }
    return keyword_of(text.substr(0, comma));
}

NodelistFormLine malformed_at(std::size_t position) {
    NodelistFormLine result;
    result.column = static_cast<int>(position) + 1;
    return result;
}

NodelistFormLine context() {
    NodelistFormLine result;
    result.kind = NodelistFormKind::context;
    return result;
}

// Reads the decimal number at pos: at least one digit, at most 65535. True
// with pos after the digits; false with pos at the faulty character (the
// one where a digit was wanted, or the digit that takes it past 65535).
bool read_number(std::string_view text, std::size_t& pos, std::uint16_t& value) {
    if (pos >= text.size() || !is_decimal_digit(text[pos])) {
        return false;
    }
    std::uint32_t number = 0;
    for (; pos < text.size() && is_decimal_digit(text[pos]); ++pos) {
        number = number * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        if (number > 0xFFFFu) {
            return false;
        }
    }
    value = static_cast<std::uint16_t>(number);
    return true;
}

// "zone:net/node" or "net/node" from pos to the end of the text; blanks and
// tabs may follow it. False with pos at the faulty character.
bool read_boss_address(std::string_view text, std::size_t& pos, std::uint16_t own_zone, NodeAddress& address) {
    std::uint16_t first = 0;
    if (!read_number(text, pos, first)) {
        return false;
    }
    address.zone = own_zone;
    address.net = first;
    if (pos < text.size() && text[pos] == ':') {
        address.zone = first;
        if (!read_number(text, ++pos, address.net)) {
            return false;
        }
    }
    if (pos >= text.size() || text[pos] != '/') {
        return false;
    }
    if (!read_number(text, ++pos, address.node)) {
        return false;
    }
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    return pos == text.size();
}

NodelistFormLine parse_boss(std::string_view text, NodelistFormState& state) {
    // Until a good Boss line comes, the lines of this section belong to no
    // node: they are rejected rather than filed under the previous one.
    state.in_boss = true;
    state.node_known = false;
    std::size_t pos = text.find(',') + 1;
    NodeAddress boss;
    if (!read_boss_address(text, pos, state.own_zone, boss)) {
        NodelistFormLine result = malformed_at(pos);
        result.lost_node = true;
        return result;
    }
    state.node = boss;
    state.node_known = true;
    return context();
}

// Forgets what a rejected line would have set, so that the lines after it
// are not filed under the node before it.
void forget(Keyword keyword, NodelistFormState& state) {
    switch (keyword) {
        case Keyword::zone: state.zone_known = false; [[fallthrough]];
        case Keyword::region:
        case Keyword::host: state.net_known = false; [[fallthrough]];
        case Keyword::hub:
            state.in_boss = false;
            state.node_known = false;
            break;
        case Keyword::pvt:
        case Keyword::hold:
        case Keyword::down:
        case Keyword::ordinary:
            if (!state.in_boss) {
                state.node_known = false;  // a node line; under a boss a point
            }
            break;
        default: break;  // a Point line sets nothing
    }
}

// A node line: the node tracking of a nodelist walk. It ends a Boss
// section: a Zone, Region or Host line always, and a Hub line too, since a
// hub is a node of the nodelist and never a point of a boss.
NodelistFormLine parse_node(Keyword keyword, std::uint16_t number, NodelistFormState& state) {
    switch (keyword) {
        case Keyword::zone:
            state.zone = number;
            state.zone_known = true;
            state.net = number;
            state.net_known = true;
            state.node = NodeAddress{number, number, 0};
            break;
        case Keyword::region:
        case Keyword::host:
            if (!state.zone_known) {
                forget(keyword, state);
                return malformed_at(0);
            }
            state.net = number;
            state.net_known = true;
            state.node = NodeAddress{state.zone, number, 0};
            break;
        default:
            if (!state.net_known) {
                forget(keyword, state);
                return malformed_at(0);
            }
            state.node = NodeAddress{state.zone, state.net, number};
            break;
    }
    state.node_known = true;
    state.in_boss = false;
    state.node_line_seen = true;
    return context();
}

// Whether a line of the keyword stands for a node: neither a Point line
// nor a point under a boss.
bool is_node_line(Keyword keyword, const NodelistFormState& state) {
    return keyword != Keyword::point && !(state.in_boss && (keyword == Keyword::pvt || keyword == Keyword::hold ||
                                                            keyword == Keyword::down || keyword == Keyword::ordinary));
}

// The point of a point line, named by the sysop field (the rest of the
// line from it on): up to its comma and POINT_NAME_MAX characters, each
// blank as an underscore.
NodelistFormLine point_line(const FtnAddress& address, std::string_view sysop) {
    NodelistFormLine result;
    result.kind = NodelistFormKind::point;
    result.address = address;
    sysop = sysop.substr(0, sysop.find(','));
    for (char c : sysop.substr(0, POINT_NAME_MAX)) {
        result.name.push_back(c == ' ' ? '_' : c);
    }
    return result;
}

}  // namespace

PointlistLineForm pointlist_line_form(std::string_view line) {
    if (!line.empty() && line[0] == ';') {
        return PointlistLineForm::comment;
    }
    return nodelist_keyword(line_text(line)) == Keyword::none ? PointlistLineForm::name : PointlistLineForm::nodelist;
}

NodelistFormLine parse_nodelist_form_line(std::string_view line, NodelistFormState& state) {
    const std::string_view text = line_text(line);
    const Keyword keyword = (!text.empty() && text[0] == ';') ? Keyword::none : nodelist_keyword(text);
    if (keyword == Keyword::none) {
        return malformed_at(0);
    }
    if (keyword == Keyword::boss) {
        return parse_boss(text, state);
    }

    std::size_t pos = text.find(',') + 1;
    std::uint16_t number = 0;
    // A node line that cannot be read loses the node of the point lines
    // after it; a Point line, or a point under a boss, loses only itself.
    const bool node_line = is_node_line(keyword, state);
    auto lost = [&](std::size_t at) {
        forget(keyword, state);
        NodelistFormLine result = malformed_at(at);
        result.lost_node = node_line;
        return result;
    };
    if (!read_number(text, pos, number) || pos >= text.size() || text[pos] != ',') {
        return lost(pos);
    }
    // The commas after the system and the location fields; the sysop field
    // follows the second of them.
    std::size_t comma = pos;
    for (int field = 0; field < 2; ++field) {
        comma = text.find(',', comma + 1);
        if (comma == std::string_view::npos) {
            return lost(text.size());
        }
    }
    const std::size_t sysop_start = comma + 1;

    if (node_line) {
        NodelistFormLine result = parse_node(keyword, number, state);
        result.lost_node = result.kind == NodelistFormKind::malformed;
        return result;
    }
    if (number == 0) {
        return malformed_at(pos - 1);  // under the last digit, as for a name-form address
    }
    if (!state.node_known) {
        NodelistFormLine result = malformed_at(0);
        result.node_unknown = true;
        return result;
    }
    return point_line(FtnAddress{state.node, number}, text.substr(sysop_start));
}

}  // namespace tallyrun
