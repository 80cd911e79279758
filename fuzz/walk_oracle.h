#pragma once

// What the walk target expects, worked out from its fixed settings, its
// fixed point table and the files it wrote, without the walk's own code:
// which nodes get which message in which order (a walk of its own over
// the nodelist lines, split by the splitter that has a target of its
// own), and of every message file the header and kludge lines, the
// subject, the body texts with the point lines or the quoted file, and the
// report line that names the file.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "common/format.h"
#include "common/version.h"
#include "fuzz_support.h"
#include "walk/nodelist_line.h"

namespace tallyrun::fuzz {

// The settings the target gives every run.
inline constexpr std::string_view OWN_ADDRESS_TEXT = "2:2448/44.1";
inline constexpr std::uint16_t OWN_NET = 2448;
inline constexpr std::uint16_t OWN_NODE = 44;
inline constexpr std::uint16_t QUERY_ZONE = 2;
inline constexpr std::uint16_t INCLUDED_NETS[] = {2448, 2801, 1};
inline constexpr const char* POINTS_BODY = "Dear %1 (%2),\r\nyour points:\r\n%0as of %6, in %3 (%4, %5 days)%0.\r\n%";
inline constexpr const char* NO_POINTS_BODY = "Dear %2, no points for you%6.\r\n%x%%";
inline constexpr const char* SUBJECT = "Points of %Z:%N/%4F %l";
inline constexpr const char* NO_POINTS_SUBJECT = "No points at %Z:%N/%F %L";
// What the bodies become after their split marks: the sysop name and the
// age limit of the settings, the lone '%' at the end dropped.
inline constexpr std::string_view POINTS_BODY_END = ", in 2:2448/44.1 (Pat Coordinator, 30 days).\r\n";

struct TablePoint {
    std::uint16_t zone, net, node, point;
    const char* name;
};

// The point table of pointlist mode (in no particular order).
inline constexpr TablePoint TABLE_POINTS[] = {
    {1, 1, 1, 1, "Low_Zone"},
    {2, 0, 0, 1, "Net_Zero"},
    {2, 2448, 0, 1, "Host_Home"},
    {2, 2448, 1, 2, "Ann_Den_with_a_name_longer_than_the_field"},
    {2, 2448, 1, 1, "Ann_Attic"},
    {2, 2448, 3, 7, "Hub_Home"},
    {2, 2448, 65535, 65535, "Top_Node"},
    {2, 2801, 1, 1, "Other_Net"},
    {3, 2448, 1, 1, "Other_Zone"},
    {65535, 65535, 65535, 65535, "Top"},
};

// What one input set up, as far as the messages depend on it.
struct WalkSetup {
    bool pointlist_mode = true;
    bool table_empty = false;
    bool only_no_points = false;
    bool only_points = false;
    bool include_down = false;
    bool include_hold = false;
    bool skip_coordinators = true;
    bool query_node_zero = false;
    std::string lists;  // the folder of the segment files, ending in '/'
    // The point segment files of nodes 0 to 3: name on disk (empty when
    // the node has none) and contents.
    std::array<std::string, 4> file_names;
    std::array<std::string, 4> file_texts;
};

inline std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) {
        text.resize(length);
    }
    return text;
}

inline std::uint16_t word_at(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// The lines of a file as a text-mode read gives them: CR dropped, Ctrl-Z
// the end, each with its LF if it has one; a line longer than width keeps
// its first width characters and the rest of it is dropped.
inline std::vector<std::string> text_lines(std::string_view file, std::size_t width = std::string::npos) {
    std::string text;
    for (char c : file) {
        if (c == '\x1A') {
            break;
        }
        if (c != '\r') {
            text.push_back(c);
        }
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, std::min(end - start, width)));
        start = end;
    }
    return lines;
}

// True for a file whose lines end in CR alone, which the walk refuses
// (error 14): before its first Ctrl-Z it holds no LF and a CR followed by
// a byte that is neither CR nor LF.
inline bool cr_line_ends(std::string_view file) {
    file = file.substr(0, file.find('\x1A'));
    if (file.find('\n') != std::string_view::npos) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] == '\r' && file[i + 1] != '\r') {
            return true;
        }
    }
    return false;
}

// The text of a line as a C string: a NUL ends it.
inline std::string c_text(const std::string& line) { return line.substr(0, line.find('\0')); }

// A file as its message quotes it: every line followed by a CR.
inline std::string quoted_file(std::string_view file) {
    std::string out;
    for (const std::string& line : text_lines(file)) {
        out += c_text(line) + "\r";
    }
    return out;
}

// A point line under a Boss line: a comma and a digit first, or Pvt, Hold
// or Down in any letter case before them.
inline bool boss_point_line(const std::string& line) {
    std::string lower = line;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* keyword : {",", "pvt,", "hold,", "down,"}) {
        const std::size_t length = std::strlen(keyword);
        if (lower.size() > length && lower.compare(0, length, keyword) == 0 && lower[length] >= '0' &&
            lower[length] <= '9') {
            return true;
        }
    }
    return false;
}

// The points of a point segment file: with a "Boss," line the lines that
// boss_point_line takes, with "Point," lines those, with neither every
// line but comments and empty ones; what was counted before the first mark
// of a kind does not count.
inline int counted(std::string_view file) {
    int points = 0;
    bool boss = false;
    bool point_mark = false;
    for (const std::string& raw : text_lines(file)) {
        const std::string line = c_text(raw);
        if (line.empty() || line[0] == ';' || line[0] == '\n') {
            continue;
        }
        if (line.starts_with("Boss,")) {
            if (!boss) {
                boss = true;
                points = 0;
            }
            continue;
        }
        bool point_line = line.starts_with("Point,");
        if (point_line && !point_mark) {
            point_mark = true;
            points = 0;
        }
        if ((!boss && !point_mark) || (boss && boss_point_line(line)) || (point_mark && point_line)) {
            ++points;
        }
    }
    return points;
}

// The point lines of a node's points message, in point order.
inline std::vector<std::string> table_lines(std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
    std::vector<TablePoint> points;
    for (const TablePoint& p : TABLE_POINTS) {
        if (p.zone == zone && p.net == net && p.node == node) {
            points.push_back(p);
        }
    }
    std::sort(points.begin(), points.end(), [](const TablePoint& a, const TablePoint& b) { return a.point < b.point; });
    std::vector<std::string> lines;
    for (const TablePoint& p : points) {
        std::string name = cut(p.name, 29);
        std::replace(name.begin(), name.end(), '_', ' ');
        name.resize(std::max<std::size_t>(name.size(), 45), ' ');
        lines.push_back(name + format("%u:%u/%u.%u\r\n", p.zone, p.net, p.node, p.point));
    }
    return lines;
}

// "%d %s %d" of the file's local date of last change.
inline std::string file_date_text(const std::string& path) {
    struct stat info {};
    check(stat(path.c_str(), &info) == 0);
    std::tm local{};
    check(localtime_r(&info.st_mtime, &local) != nullptr);
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return format("%d %s %d", local.tm_mday, months[local.tm_mon], local.tm_year + 1900);
}

inline bool is_included(std::uint16_t net) {
    return std::find(std::begin(INCLUDED_NETS), std::end(INCLUDED_NETS), net) != std::end(INCLUDED_NETS);
}

// One message as the walk must write it.
struct ExpectedMessage {
    std::uint16_t zone = 0, net = 0, node = 0;
    std::string to;
    bool points = false;
    bool operator==(const ExpectedMessage&) const = default;
};

// The messages of the walk, in order, and the lines it counts.
struct ExpectedWalk {
    std::vector<ExpectedMessage> messages;
    int nodes_read = 0;
};

inline bool keyword_is(std::string_view keyword, std::string_view word) {
    return keyword.size() == word.size() &&
           std::equal(keyword.begin(), keyword.end(), word.begin(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b; });
}

// The walk of either mode over the nodelist segment, up to its end or the
// first line that does not split or whose number field is not a number of
// 0 to 65535 (error 14 ends the walk there), or up to the message of the
// first point segment file whose lines end in CR alone (error 14 before
// that message). A segment whose lines end in CR alone is not walked at
// all.
inline ExpectedWalk expected_walk(const WalkSetup& setup, std::string_view nodelist) {
    ExpectedWalk walk;
    if (cr_line_ends(nodelist)) {
        return walk;
    }
    std::uint16_t zone = QUERY_ZONE;  // the walk zone
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t number = 0;
    NodelistFields fields;
    // A nodelist line is read to its width of 254 characters.
    for (const std::string& line : text_lines(nodelist, 254)) {
        if (line[0] == ';') {
            continue;
        }
        ++walk.nodes_read;
        if (split_nodelist_line(line, fields) != NodelistSplit::complete) {
            break;
        }
        // The number field holds digits only, of a number up to 65535; an
        // empty one, one with any other character or a larger number ends
        // the walk with error 14 as well.
        const std::string_view text = fields.texts[FIELD_NUMBER];
        if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
            break;
        }
        const std::size_t significant = std::min(text.find_first_not_of('0'), text.size());
        if (text.size() - significant > 5) {
            break;
        }
        std::uint32_t value = 0;
        for (char c : text.substr(significant)) {
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        if (value > 0xFFFF) {
            break;
        }
        number = static_cast<std::uint16_t>(value);
        const std::string_view keyword = fields.texts[FIELD_KEYWORD];
        if (keyword_is(keyword, "POINT") || (keyword_is(keyword, "DOWN") && !setup.include_down) ||
            (keyword_is(keyword, "HOLD") && !setup.include_hold)) {
            continue;
        }
        const bool zone_line = keyword_is(keyword, "ZONE");
        const bool net_line = zone_line || keyword_is(keyword, "REGION") || keyword_is(keyword, "HOST");
        const bool hub_line = keyword_is(keyword, "HUB");
        std::string to = c_text(std::string(fields.texts[FIELD_SYSOP]));
        std::replace(to.begin(), to.end(), '_', ' ');

        if (zone_line) {
            zone = number;
        }
        if (net_line) {
            net = number;
            node = 0;
        }
        const bool queried = zone == QUERY_ZONE && is_included(net);
        if (!setup.pointlist_mode && !queried) {
            continue;
        }
        if (!net_line) {
            node = number;
        }
        const bool excluded = zone == 2 && net == 2448 && (node == 7 || node == 8);
        if (excluded || (setup.skip_coordinators && (node == 0 || hub_line))) {
            continue;
        }
        bool has_points = false;
        if (setup.pointlist_mode) {
            has_points = !setup.table_empty && !table_lines(zone, net, node).empty();
            if (has_points ? setup.only_no_points : !(queried && (node != 0 || setup.query_node_zero))) {
                continue;
            }
        } else {
            has_points = node < setup.file_names.size() && !setup.file_names[node].empty();
            if ((has_points && setup.only_no_points) || (!has_points && setup.only_points)) {
                continue;
            }
        }
        if (!setup.pointlist_mode && has_points && cr_line_ends(setup.file_texts[node])) {
            break;
        }
        walk.messages.push_back(ExpectedMessage{zone, net, node, to, has_points});
    }
    return walk;
}

// True for a text with bytes above 127 that is valid UTF-8 throughout: no
// overlong form, no surrogate, nothing above U+10FFFF, no sequence cut
// short.
inline bool is_8bit_utf8(std::string_view text) {
    bool eight_bit = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        eight_bit = true;
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07u;
        } else {
            return false;
        }
        if (at + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0u) != 0x80u) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        const std::uint32_t smallest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
        if (code < smallest || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu)) {
            return false;
        }
        at += length;
    }
    return eight_bit;
}

// Checks message file number `number`, the index-th written in the run,
// against the message expected there and its report line; adds the points
// it reports to points_reported.
inline void check_message(const WalkSetup& setup, const ExpectedMessage& expected, int number, int index,
                          const std::string& bytes, const std::vector<std::string>& console_lines,
                          long& points_reported) {
    constexpr std::size_t HEADER = 190;
    check(bytes.size() > HEADER);
    // From, to, subject and date: each ends in a NUL within its width.
    const std::size_t fields[][2] = {{0, 36}, {36, 36}, {72, 72}, {144, 20}};
    for (const auto& field : fields) {
        check(std::memchr(bytes.data() + field[0], '\0', field[1]) != nullptr);
    }
    const std::string from(bytes.data());
    const std::string to(bytes.data() + 36);
    const std::string subject(bytes.data() + 72);
    check(from == "Tallyrun");
    check(to.find('_') == std::string::npos);
    check(std::string_view(bytes.data() + 144, 20) == std::string_view("14 Nov 23  22:13:20\0", 20));
    const std::uint16_t node = word_at(bytes, 166);
    const std::uint16_t net = word_at(bytes, 174);
    check(word_at(bytes, 164) == 0 && word_at(bytes, 170) == 0 && word_at(bytes, 184) == 0 && word_at(bytes, 188) == 0);
    check(word_at(bytes, 168) == OWN_NODE && word_at(bytes, 172) == OWN_NET);
    check(word_at(bytes, 186) == 0x0181);  // Private, Local, Kill/Sent
    check(std::all_of(bytes.begin() + 176, bytes.begin() + 184, [](char c) { return c == 0; }));

    // The kludge lines; the MSGID serials rise by one from the clock's
    // seconds, one for every message begun.
    std::string_view text(bytes.data() + HEADER, bytes.size() - HEADER);
    check(text.find('\0') == text.size() - 1);
    check(text.starts_with("\x01INTL "));
    std::size_t colon = text.find(':');
    check(colon != std::string_view::npos && colon > 6 && colon <= 11);
    unsigned long zone_value = std::strtoul(std::string(text.substr(6, colon - 6)).c_str(), nullptr, 10);
    check(zone_value <= 0xFFFF);
    const auto zone = static_cast<std::uint16_t>(zone_value);
    const std::uint32_t serial = static_cast<std::uint32_t>(CLOCK_SECONDS + index);
    const std::string kludges = format(
        "\x01INTL %u:%u/%u 2:2448/44\r\n\x01"
        "FMPT 1\r\n\x01MSGID: 2:2448/44.1 %08x\r\n"
        "\x01TZUTC: 0000\r\n\x01PID: Tallyrun %s\r\n",
        zone, net, node, serial, VERSION_TEXT);
    check(text.starts_with(kludges));
    // The bodies are ASCII, so a message is told as UTF-8 when its sysop's
    // name is: bytes above 127 that read as UTF-8.
    const std::string chrs = is_8bit_utf8(to) ? "\x01"
                                                "CHRS: UTF-8 4\r\n"
                                              : "";
    check(text.substr(kludges.size()).starts_with(chrs));
    const std::string_view body = text.substr(kludges.size() + chrs.size());
    const bool points_message = subject.starts_with("Points of ");
    check(ExpectedMessage{zone, net, node, to, points_message} == expected);

    // Exactly one report line names the file, with its addressee.
    const std::string number_part = format("%3d.MSG to:  ", number);
    const std::string* report = nullptr;
    for (const std::string& line : console_lines) {
        if (line.starts_with(number_part)) {
            check(report == nullptr);
            report = &line;
        }
    }
    check(report != nullptr);
    std::string head = format("%3d.MSG to:  %s", number, to.c_str());
    head.resize(std::max<std::size_t>(head.size(), 40), ' ');
    std::string address = format("(%u:%u/%u)", zone, net, node);
    address.resize(std::max<std::size_t>(address.size(), 17), ' ');
    check(report->starts_with(head + address));
    const std::string count_part = report->substr(head.size() + address.size());

    const std::string first_word = to.substr(0, to.find(' '));
    const std::string points_start = "Dear " + first_word + " (" + to + "),\r\nyour points:\r\n";
    const std::string no_points_text = "Dear " + to + ", no points for you.\r\n%" + std::string(1, '\0');

    // Which point segment file the node has, in segment-file mode.
    const bool has_file = !setup.pointlist_mode && node < setup.file_names.size() && !setup.file_names[node].empty();
    const std::string file_name = has_file ? setup.file_names[node] : std::string();
    const std::string points_subject = cut(format("Points of %u:%u/%04u ", zone, net, node) + file_name, 71);

    if (points_message) {
        check(subject == points_subject);
        check(!setup.only_no_points);
        check(body.starts_with(points_start));
        std::string walk_lines;
        std::string date;
        int points = 0;
        if (setup.pointlist_mode) {
            check(!setup.table_empty);
            for (const std::string& line : table_lines(zone, net, node)) {
                walk_lines += line;
                ++points;
            }
            check(points > 0);
        } else {
            check(has_file);
            walk_lines = quoted_file(setup.file_texts[node]);
            points = counted(setup.file_texts[node]);
            date = file_date_text(setup.lists + file_name);
        }
        check(body ==
              points_start + walk_lines + "as of " + date + std::string(POINTS_BODY_END) + std::string(1, '\0'));
        check(count_part == format("%3d points.\n", points));
        points_reported += points;
        return;
    }

    // A no-points message: only to nodes of the query zone and the included
    // nets that have no points.
    std::string segment_name;
    if (!setup.pointlist_mode) {
        segment_name = setup.lists + (node <= 9999 ? format("PT%04u.TXT", node) : std::string("PT????.TXT"));
    }
    check(subject == cut(format("No points at %u:%u/%u ", zone, net, node) + segment_name, 71));
    check(zone == QUERY_ZONE && is_included(net));
    check(body == no_points_text);
    if (setup.pointlist_mode) {
        check(setup.table_empty || table_lines(zone, net, node).empty());
        check(count_part == " No points.\n");
    } else {
        check(!has_file && !setup.only_points);
        check(count_part == "  0 points.\n");
    }
}

}  // namespace tallyrun::fuzz
