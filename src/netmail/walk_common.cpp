/*
 * Turns the lines of a nodelist segment into NodeLine entries and builds the fixed-column texts of
 * the report and of points messages. NodelistReader opens the segment when constructed, and next()
 * then hands out one entry a call, counting into the same counters that start_walk_counters()
 * clears. That function therefore has to run before the first next(), or lines already read drop
 * out of nodes_read.
 */
#include "netmail/walk_common.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/reporter.h"
#include "config/number_scan.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "netmail/message_writer.h"
#include "netmail/run_counters.h"
#include "platform/dos_file_name.h"
#include "platform/dos_wildcard.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

constexpr std::size_t REPORT_NAME_WIDTH = 40;
constexpr std::size_t REPORT_ADDRESS_WIDTH = 17;
constexpr std::size_t POINT_NAME_COLUMNS = 45;

// The width is the wanted length of the whole text, not a number of blanks to add, so callers that
// append pass their start offset plus the column width.
void pad_to(std::string& text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

// The C text of a field: a NUL byte of a hostile line ends it there, as it
// would end it in every message and report it goes into.
std::string_view c_text(std::string_view text) { return text.substr(0, text.find('\0')); }

// Which Down and Hold lines the settings leave out.
std::optional<NodeOutcome> left_out_by_keyword(const Settings& settings, std::string_view keyword) {
    if (equal_ignoring_case(keyword, "DOWN") && !settings.include_down) {
        return NodeOutcome::down_left_out;
    }
    if (equal_ignoring_case(keyword, "HOLD") && !settings.include_hold) {
        return NodeOutcome::hold_left_out;
    }
    return std::nullopt;
}

}  // namespace

NodelistReader::NodelistReader(const WalkContext& walk, const std::string& path) : walk_(walk) {
    OpenedText opened = open_text_file(walk.files, find_dos_file(walk.files, path));
    if (opened.status != FileStatus::ok) {
        walk_.reporter.fatal(ERROR_OPENING_NODELIST);
    }
    // next() uses file_ without a check, so no reader may get past this point without an open
    // file.
    file_ = std::move(opened.file);
}

// Defined here because the header only declares TextFile, and destroying the unique_ptr needs the
// complete type.
NodelistReader::~NodelistReader() = default;

bool NodelistReader::next(NodeLine& line) {
    while (read_text_line(*file_, text_)) {
        // An empty line is no comment: text_[0] is then the terminating NUL, and the line goes on
        // to be counted and split.
        if (text_[0] == ';') {
            continue;
        }
        ++walk_.counters.nodes_read;
        if (split_nodelist_line(text_, line.fields) == 0) {
            walk_.reporter.fatal(ERROR_READING_NODELIST);
        }
        std::size_t pos = 0;
        // Without a value here number_ keeps that of an earlier line. The cast keeps the low 16
        // bits, so 65537 becomes 1.
        if (std::optional<std::uint32_t> value = scan_unsigned(line.fields.texts[FIELD_NUMBER], pos)) {
            number_ = static_cast<std::uint16_t>(*value);
        }
        line.number = number_;
        line.sysop_name.assign(c_text(line.fields.texts[FIELD_SYSOP]));  // keeps its room from line to line
        std::replace(line.sysop_name.begin(), line.sysop_name.end(), '_', ' ');

        const std::string_view keyword = line.fields.texts[FIELD_KEYWORD];
        // Tested only after the count and the number, so a POINT line adds to nodes_read and its
        // number carries over to a following line that has none.
        if (equal_ignoring_case(keyword, "POINT")) {
            continue;
        }
        // The line is marked and still returned, which leaves the caller to record the outcome.
        // This and the flags below are set anew for each entry, since the caller may pass the same
        // NodeLine again.
        line.left_out = left_out_by_keyword(walk_.settings, keyword);
        line.zone_line = equal_ignoring_case(keyword, "ZONE");
        line.net_line = line.zone_line || equal_ignoring_case(keyword, "REGION") ||
                        equal_ignoring_case(keyword, "HOST");
        line.hub_line = equal_ignoring_case(keyword, "HUB");
        return true;
    }
    // The loop ends alike at the end of the segment and at a failed read; failed() tells the two
    // apart.
    if (file_->failed()) {
        // A segment that cannot be read to its end would silently leave
        // its remaining nodes without a message.
        walk_.reporter.fatal(ERROR_READING_NODELIST);
    }
    return false;
}

void start_walk_counters(const WalkContext& walk) {
    RunCounters& counters = walk.counters;
    counters.points_handled = 0;
    counters.nodes_read = 0;
    counters.message_number = walk.writer.start_walk();
    if (counters.message_number < 1) {
        walk.reporter.fatal_message_write(walk.settings.netmail_dir, counters.message_number);
    }
}

// A node on both lists comes out as excluded, because the recent list is then not asked.
std::optional<NodeOutcome> listed_out(const WalkContext& walk, const NodeAddress& node) {
    if (is_excluded(walk.exclude_list, node.zone, node.net, node.node)) {
        return NodeOutcome::excluded;
    }
    if (is_recent(walk.recent_list, node.zone, node.net, node.node)) {
        return NodeOutcome::recent;
    }
    return std::nullopt;
}

void append_report_line(std::string& out, int message_number, std::string_view sysop_name, std::uint16_t zone,
                        std::uint16_t net, std::uint16_t node) {
    // Columns count from here, as out may already hold earlier lines. For message 7 to "Jan Smit",
    // the number and ".MSG to:  " take 13 characters and the name 8, so 19 blanks fill up the 40.
    // An address such as (2:280/464) has 11 characters and gets 6 more. A name too long for its
    // column moves the address to the right, but the address keeps its own width of 17.
    const std::size_t start = out.size();
    append_blank_padded(out, message_number, 3);
    out += ".MSG to:  ";
    out += c_text(sysop_name);
    pad_to(out, start + REPORT_NAME_WIDTH);
    const std::size_t address_start = out.size();
    out += '(';
    append_node_address(out, zone, net, node);
    out += ')';
    pad_to(out, address_start + REPORT_ADDRESS_WIDTH);
}

std::string compose_report_line(int message_number, std::string_view sysop_name, std::uint16_t zone,
                                std::uint16_t net, std::uint16_t node) {
    std::string line;
    append_report_line(line, message_number, sysop_name, zone, net, node);
    return line;
}

void append_point_line(std::string& out, std::string_view name, std::uint16_t zone, std::uint16_t net,
                       std::uint16_t node, std::uint16_t point) {
    const std::size_t start = out.size();
    out += c_text(name);
    // Starts at this name, so underscores in text already in out stay as they are.
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '_', ' ');
    pad_to(out, start + POINT_NAME_COLUMNS);
    append_node_address(out, zone, net, node);
    out += '.';
    append_unsigned(out, point);
    out += "\r\n";
}

std::string compose_point_line(std::string_view name, std::uint16_t zone, std::uint16_t net,
                               std::uint16_t node, std::uint16_t point) {
    std::string line;
    append_point_line(line, name, zone, net, node, point);
    return line;
}

}  // namespace tallyrun
