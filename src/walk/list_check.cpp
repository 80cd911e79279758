/*
 * Reports, after a walk, which points or point segment files no message carried, and why. Both
 * checks reduce the ledger to one outcome for a key, the one that went furthest, then go through
 * what was there to send and write a line for what has no mailed outcome. They only read the
 * ledger, so the walk must have filled it before: with an empty ledger everything counts as not in
 * the segment. The result is a heading, the lines and a total, or a single line when there is
 * nothing to report.
 */
#include "walk/list_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "common/ascii.h"
#include "common/format.h"
#include "lists/address_lists.h"
#include "lists/point_table.h"
#include "platform/directory_search.h"
#include "platform/dos_path.h"

namespace tallyrun {
namespace {

constexpr std::size_t REASON_WIDTH = 40;
constexpr std::size_t ADDRESS_WIDTH = 17;

// Fills up with blanks so that the columns line up. A text that is as long as the width or longer
// comes back whole, with no blank added.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

std::string address_part(const NodeAddress& node) {
    return padded(format("(%u:%u/%u)", node.zone, node.net, node.node), ADDRESS_WIDTH);
}

// What the walk did with an entry that got no message, as the check says
// it. none_found reads differently in the two modes.
const char* reason_text(NodeOutcome outcome, const char* none_found) {
    switch (outcome) {
        case NodeOutcome::down_left_out: return "Down, left out (+d mails it)";
        case NodeOutcome::hold_left_out: return "Hold, left out (+h mails it)";
        case NodeOutcome::outside_query_zone: return "Outside the query zone (z)";
        case NodeOutcome::net_not_included: return "Net not included (i)";
        case NodeOutcome::coordinator_skipped: return "Coordinator, skipped (x mails it)";
        case NodeOutcome::hub_skipped: return "Hub, skipped (x mails it)";
        case NodeOutcome::excluded: return "Excluded (e)";
        case NodeOutcome::not_in_round: return "Not mailed by the round (--remind)";
        case NodeOutcome::recent: return "In the recent list (e=-age)";
        case NodeOutcome::mailed_before: return "Mailed by the stopped run (--resume)";
        case NodeOutcome::points_not_mailed: return "Left out by -i (no-points only)";
        case NodeOutcome::none_found: return none_found;
        // Has no text because both checks skip mailed entries before they ask for a reason.
        case NodeOutcome::mailed: break;
    }
    return "";
}

constexpr const char* NOT_IN_SEGMENT = "Not in the nodelist segment";

// The outcome that went furthest, where a node has several entries.
struct Furthest {
    NodeAddress address;
    NodeOutcome outcome;
};

// Packs the address into one number with 16 bits for each part, so keys are equal only for the
// same node and sort by zone, net and node. 2:512/1 gives 2 * 2^32 + 512 * 65536 + 1 = 8623489025.
// Zone and net are widened first, since the shifts would not fit a narrower type.
std::uint64_t key_of(const NodeAddress& node) {
    return (std::uint64_t{node.zone} << 32) | (std::uint64_t{node.net} << 16) | node.node;
}

// Goes by the order in which NodeOutcome declares its values: a later one counts as further, and
// of equal ones the first entry stays. Changing that order changes which reason is reported. The
// key is a packed address for points and a bare node number for segment files.
template <typename Key>
void keep_furthest(std::map<Key, Furthest>& outcomes, Key key, const LedgerEntry& entry) {
    auto [at, inserted] = outcomes.try_emplace(key, Furthest{entry.address, entry.outcome});
    if (!inserted && entry.outcome > at->second.outcome) {
        at->second = {entry.address, entry.outcome};
    }
}

// The node number that a file name holds in the run of '?' of the pattern
// (name and extension), as the recent scan reads it.
std::optional<std::uint16_t> node_number_in(const std::string& name, std::size_t start, std::size_t length) {
    // The start is compared before the subtraction, which is unsigned and would wrap for a name
    // shorter than start. A length of 0 means that the pattern has no question mark.
    if (length == 0 || start > name.size() || name.size() - start < length) {
        return std::nullopt;
    }
    std::uint32_t node = 0;
    for (std::size_t i = start; i < start + length; ++i) {
        if (!is_decimal_digit(name[i])) {
            return std::nullopt;
        }
        node = node * 10u + static_cast<std::uint32_t>(name[i] - '0');
        // Tested after each digit, so the value is at most 65535 before the next step and 65535 *
        // 10 + 9 fits easily. "045" gives 45, "70000" gives no number.
        if (node > 0xFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint16_t>(node);
}

}  // namespace

std::vector<std::string> check_point_table(const PointTable& table, int points_read, const WalkLedger& ledger) {
    std::map<std::uint64_t, Furthest> outcomes;
    for (const LedgerEntry& entry : ledger.entries()) {
        keep_furthest(outcomes, key_of(entry.address), entry);
    }

    // A negative number read counts as 0, and the smallest of the three sizes keeps point_at
    // within the records.
    std::size_t count = points_read > 0 ? static_cast<std::size_t>(points_read) : 0;
    count = std::min({count, table.count, table.records.size()});
    // The heading first; it stays alone when every point was carried.
    std::vector<std::string> lines{"Check of the lists, points that no message carried:\n"};
    int unmailed = 0;
    for (std::size_t first = 0; first < count;) {
        const PointEntry& point = point_at(table, first);
        const NodeAddress node{point.zone, point.net, point.node};
        std::size_t end = first + 1;
        // Takes neighbouring points of one node together: three of 2:512/1 followed by one of
        // 2:512/2 give end = 3 and one line for 3 points. Only neighbours are joined, so a node
        // whose points stand apart gets a line for each group.
        while (end < count && key_of({point_at(table, end).zone, point_at(table, end).net,
                                      point_at(table, end).node}) == key_of(node)) {
            ++end;
        }
        const int points = static_cast<int>(end - first);
        // Moves on before the continue below; the loop has no step of its own and would otherwise
        // stay at a mailed node forever.
        first = end;

        auto found = outcomes.find(key_of(node));
        if (found != outcomes.end() && found->second.outcome == NodeOutcome::mailed) {
            continue;
        }
        const char* why = found == outcomes.end()
                              ? NOT_IN_SEGMENT
                              : reason_text(found->second.outcome, "The walk found none of its points");
        lines.push_back(padded(why, REASON_WIDTH) + address_part(node) + format("%3d points.\n", points));
        unmailed += points;
    }
    if (lines.size() == 1) {
        return {"Check of the lists: every point read was carried by a message.\n"};
    }
    lines.push_back(format("%d of %d Points read carried by no message.\n", unmailed, points_read));
    return lines;
}

std::vector<std::string> check_segment_files(FileReader& files, const std::string& pattern, const WalkLedger& ledger,
                                             std::uint16_t query_zone, const IncludeNets& include_nets) {
    // The file of a number is the walk's for the nodes of that number in
    // the query zone and the included nets; a node of another net says
    // nothing of why the walk's node went without it. Of those elsewhere
    // only whether one lies in the query zone counts.
    std::map<std::uint16_t, Furthest> outcomes;
    std::map<std::uint16_t, NodeOutcome> elsewhere;
    for (const LedgerEntry& entry : ledger.entries()) {
        const NodeAddress& at = entry.address;
        if (at.zone == query_zone && is_included_net(include_nets, at.net)) {
            keep_furthest(outcomes, at.node, entry);
            continue;
        }
        const NodeOutcome why = at.zone == query_zone ? NodeOutcome::net_not_included : NodeOutcome::outside_query_zone;
        auto [found, inserted] = elsewhere.try_emplace(at.node, why);
        // Again the later value in the order of NodeOutcome wins, here between just two: net not
        // included and outside the query zone.
        if (!inserted && why > found->second) {
            found->second = why;
        }
    }

    PathParts parts = split_path(pattern);
    const std::string name_pattern = parts.name + parts.extension;
    const std::size_t field_start = std::min(name_pattern.find('?'), name_pattern.size());
    const std::size_t field_end = std::min(name_pattern.find_first_not_of('?', field_start), name_pattern.size());

    // The heading first; it stays alone when every file was quoted.
    std::vector<std::string> lines{"Check of the lists, point segment files that no message quoted:\n"};
    int matched = 0;
    for (const DirectoryEntry& file : search_files(files, pattern).entries) {
        std::optional<std::uint16_t> node = node_number_in(file.name, field_start, field_end - field_start);
        // A file with something other than a node number in that place belongs to no node, so it
        // is left out of the total as well.
        if (!node) {
            continue;
        }
        ++matched;
        auto found = outcomes.find(*node);
        if (found != outcomes.end() && found->second.outcome == NodeOutcome::mailed) {
            continue;
        }
        std::string line;
        if (found == outcomes.end()) {
            auto other = elsewhere.find(*node);
            // The empty text is not used: elsewhere holds only the two outcomes chosen above, and
            // both have a text of their own.
            const char* why = other == elsewhere.end() ? NOT_IN_SEGMENT : reason_text(other->second, "");
            // Gives the node number alone, as the walk had no node of this number in the included
            // nets whose full address could be shown.
            line = padded(why, REASON_WIDTH) + padded(format("(node %u)", unsigned{*node}), ADDRESS_WIDTH);
        } else {
            line = padded(reason_text(found->second.outcome, "File could not be read"), REASON_WIDTH) +
                   address_part(found->second.address);
        }
        lines.push_back(line + parts.directory + file.name + "\n");
    }
    if (lines.size() == 1) {
        return {"Check of the lists: every point segment file was quoted.\n"};
    }
    // Taken before the total is added, so the heading is the only line to subtract.
    const int unquoted = static_cast<int>(lines.size() - 1);
    lines.push_back(format("%d of %d point segment files quoted by no message.\n", unquoted, matched));
    return lines;
}

}  // namespace tallyrun
