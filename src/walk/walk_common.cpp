/*
 * Holds the steps both walks take around a message: setting the counters, asking whether a list
 * leaves a node out, and building the text of report and point lines. start_walk_counters() has to
 * run before the first message, since it sets the number that message starts from. The append
 * functions write straight into the caller's string through open_room() and close_room(), and the
 * compose functions wrap them around a fresh string.
 */
#include "walk/walk_common.h"

#include <algorithm>

#include "common/number_scan.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "common/text_room.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "message/message_writer.h"
#include "platform/dos_file_name.h"
#include "platform/dos_wildcard.h"
#include "platform/text_file.h"
#include "walk/walk_context.h"

namespace tallyrun {
namespace {

constexpr std::size_t REPORT_NAME_WIDTH = 40;
constexpr std::size_t REPORT_ADDRESS_WIDTH = 17;
constexpr std::size_t POINT_NAME_COLUMNS = 45;

// Pads the bytes written in place from start to at with blanks until
// they take width; returns their end.
char* pad_to(char* start, char* at, std::size_t width) {
    const std::size_t written = static_cast<std::size_t>(at - start);
    // The comparison comes first because the subtraction is unsigned: 45 bytes against a width of
    // 40 would wrap to a huge count.
    return written < width ? put_bytes(at, width - written, ' ') : at;
}

// The C text of a field: a NUL byte of a hostile line ends it there, as it
// would end it in every message and report it goes into.
std::string_view c_text(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

void start_walk_counters(const WalkContext& walk) {
    RunCounters& counters = walk.counters;
    counters.points_handled = 0;
    counters.nodes_read = 0;
    if (walk.planned != nullptr) {
        counters.message_number = 1;
        return;
    }
    // A result below 1 is no message number but goes on to the reporter as the failure code.
    counters.message_number = walk.writer.start_walk();
    if (counters.message_number < 1) {
        walk.reporter.fatal_message_write(walk.settings.netmail_dir, counters.message_number);
    }
}

// The first match decides, so a node both excluded and recent comes back as excluded. The binary
// search relies on round_nodes being sorted by NodeAddress's own order.
std::optional<NodeOutcome> listed_out(const WalkContext& walk, const NodeAddress& node) {
    if (walk.round_nodes != nullptr) {
        if (!std::binary_search(walk.round_nodes->begin(), walk.round_nodes->end(), node)) {
            return NodeOutcome::not_in_round;
        }
        // Counted before the other lists are asked, so a node of the round that is excluded still
        // counts as met.
        ++walk.counters.round_nodes_met;
    }
    if (is_excluded(walk.exclude_list, node)) {
        return NodeOutcome::excluded;
    }
    if (is_recent(walk.recent_list, node)) {
        return NodeOutcome::recent;
    }
    if (walk.mailed_before != nullptr && walk.mailed_before->contains(node)) {
        return NodeOutcome::mailed_before;
    }
    return std::nullopt;
}

bool IncludedNetTest::operator()(std::uint16_t net) {
    // Without asked_, a first question about net 0 would match the initial net_ and get false
    // unsearched.
    if (!asked_ || net != net_) {
        asked_ = true;
        net_ = net;
        included_ = is_included_net(nets_, net);
    }
    return included_;
}

void append_report_line(std::string& out, int message_number, std::string_view sysop_name, const NodeAddress& node) {
    // Written for every message: put together in place.
    constexpr std::string_view MSG_TO = ".MSG to:  ";
    const std::string_view name = c_text(sysop_name);
    // The room covers the worst case: each padding adds at most its full width, and the 2 is for
    // the parentheses.
    char* const start = open_room(out, DECIMAL_64_MAX + MSG_TO.size() + name.size() + REPORT_NAME_WIDTH +
                                           REPORT_ADDRESS_WIDTH + NODE_ADDRESS_TEXT_MAX + 2);
    // Number 7 and a name of 7 letters take 3 + 10 + 7 = 20 bytes, so 20 blanks follow before the
    // address.
    char* at = put_blank_padded(start, message_number, 3);
    at = put_text(at, MSG_TO);
    at = put_text(at, name);
    at = pad_to(start, at, REPORT_NAME_WIDTH);
    char* const address_start = at;
    *at++ = '(';
    at = put_node_address(at, node);
    *at++ = ')';
    close_room(out, pad_to(address_start, at, REPORT_ADDRESS_WIDTH));
}

std::string compose_report_line(int message_number, std::string_view sysop_name, const NodeAddress& node) {
    std::string line;
    append_report_line(line, message_number, sysop_name, node);
    return line;
}

void append_point_line(std::string& out, std::string_view name, const FtnAddress& point) {
    // Written for every point of a message: the name appended, the rest
    // put together in place.
    const std::size_t start = out.size();
    // Kept as an offset, start stays good when the string moves as it grows; text already in out
    // keeps its underscores.
    out += c_text(name);
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '_', ' ');
    char* at = open_room(out, POINT_NAME_COLUMNS + NODE_ADDRESS_TEXT_MAX + 1 + DECIMAL_32_MAX + 2);
    // The name's address is taken only after open_room(), which may move the text.
    at = pad_to(out.data() + start, at, POINT_NAME_COLUMNS);
    at = put_node_address(at, point.node_address);
    *at++ = '.';
    at = put_decimal(at, point.point);
    *at++ = '\r';
    *at++ = '\n';
    close_room(out, at);
}

std::string compose_point_line(std::string_view name, const FtnAddress& point) {
    std::string line;
    append_point_line(line, name, point);
    return line;
}

}  // namespace tallyrun
