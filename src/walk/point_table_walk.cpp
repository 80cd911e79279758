// Pointlist mode: the nodelist segment is walked from its first line to its
// last, and every node is looked up in the sorted point table by moving
// forward from the place where its zone and its net begin.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "config/settings.h"
#include "lists/address_lists.h"
#include "lists/point_table.h"
#include "message/message_writer.h"
#include "walk/node_cursor.h"
#include "walk/point_table_walk.h"
#include "walk/walk_common.h"
#include "walk/walk_ledger.h"
#include "walk/walk_message.h"

namespace tallyrun {
namespace {

using Position = std::optional<std::size_t>;

// Positions first to end (not included) of the sorted index.
struct PointSpan {
    std::size_t first = 0;
    std::size_t end = 0;
};

// Positions in the sorted index of the table, found by forward scans that
// compare the keys as unsigned numbers.
class TableCursor {
public:
    TableCursor(const PointTable& table, std::size_t count) : table_(table), count_(count) {}

    const PointEntry& at(std::size_t position) const { return point_at(table_, position); }
    bool inside(std::size_t position) const { return position < count_; }

    // The first position whose zone is not below the zone; none past the end.
    Position find_zone(std::uint16_t zone) const {
        std::size_t p = 0;
        while (inside(p) && at(p).zone < zone) {
            ++p;
        }
        return inside(p) ? Position(p) : std::nullopt;
    }

    // From the zone's start, the first position whose net is not below the
    // address's net; none when that entry lies past the end or in another
    // zone.
    Position find_net(Position zone_start, const NodeAddress& address) const {
        if (!zone_start) {
            return std::nullopt;
        }
        std::size_t p = *zone_start;
        while (inside(p) && at(p).net < address.net) {
            ++p;
        }
        return inside(p) && at(p).zone == address.zone ? Position(p) : std::nullopt;
    }

    // From the net's start, the first position whose node is not below the
    // address's node; none when that entry lies past the end or in another
    // zone or net. The scan goes on from where the last one from the same
    // start stopped when its node was not above this one (every position
    // before that holds a lower node, so it would pass them all again):
    // nodes come in ascending order within a net, and scanning each from
    // the net's start would cost the square of the net's points.
    Position find_node(Position net_start, const NodeAddress& address) {
        if (!net_start) {
            return std::nullopt;
        }
        std::size_t p = *net_start;
        if (scan_.start == *net_start && scan_.node <= address.node) {
            p = scan_.stop;
        }
        while (inside(p) && at(p).node < address.node) {
            ++p;
        }
        scan_ = {*net_start, address.node, p};
        return inside(p) && same_net(at(p).node_address(), address) ? Position(p) : std::nullopt;
    }

    // The positions of the address's points, sought from the net's start:
    // they follow one another from the first one found. Empty when the
    // node has none.
    PointSpan points_of(Position net_start, const NodeAddress& address) {
        PointSpan span;
        if (Position first = find_node(net_start, address)) {
            span.first = span.end = *first;
            while (inside(span.end) && holds(at(span.end), address)) {
                ++span.end;
            }
        }
        return span;
    }

private:
    static bool holds(const PointEntry& entry, const NodeAddress& address) { return entry.node_address() == address; }

    const PointTable& table_;
    std::size_t count_;
    // The last scan for a node: from where, for which node, where it stopped.
    struct NodeScan {
        std::size_t start = SIZE_MAX;
        std::uint16_t node = 0;
        std::size_t stop = 0;
    };
    NodeScan scan_;
};

// A node of which the table holds points: its points message, one line a
// point (none when -i mails only the nodes without points).
void mail_points(const WalkContext& walk, const NodeCursor& nodes, const TableCursor& table, const PointSpan& span) {
    const Settings& s = walk.settings;
    const int points = static_cast<int>(span.end - span.first);
    walk.counters.points_handled += points;
    note_outcome(walk.ledger, nodes.address(), s.only_no_points ? NodeOutcome::points_not_mailed : NodeOutcome::mailed);
    if (s.only_no_points) {
        return;
    }
    send_walk_message(walk, WalkMessage(nodes.recipient(), POINTS_MESSAGE), [&] {
        // One text for all the message's lines, its room kept for the next:
        // the program runs one walk at a time, in one thread.
        static std::string lines;
        lines.clear();
        for (std::size_t p = span.first; p < span.end; ++p) {
            const PointEntry& entry = table.at(p);
            char name[POINT_NAME_MAX + 1];
            get_point_name(entry, name);
            append_point_line(lines, name, entry.address());
        }
        walk.writer.write_message_text(lines);
        return points;
    });
}

// A node of which the table holds no point: the no-points message when
// it is one of the included nets of the query zone (node 0 only when
// asked for).
void mail_no_points(const WalkContext& walk, const NodeCursor& nodes, IncludedNetTest& included) {
    const Settings& s = walk.settings;
    const NodeAddress& at = nodes.address();
    note_outcome(walk.ledger, at, NodeOutcome::none_found);
    if (included(at.net) && at.zone == s.query_zone && (at.node != 0 || s.query_node_zero)) {
        WalkMessage message(nodes.recipient(), NO_POINTS_MESSAGE);
        message.count = ReportedCount::no_points;
        send_walk_message(walk, message, nullptr);
        ++walk.counters.no_points_sent;
    }
}

}  // namespace

int walk_point_table(const WalkContext& walk, const PointTable& point_table, const std::string& nodelist_path,
                     int point_count) {
    const Settings& s = walk.settings;
    NodeCursor nodes(walk, nodelist_path);
    start_walk_counters(walk);

    std::size_t count = point_count > 0 ? static_cast<std::size_t>(point_count) : 0;
    count = std::min({count, point_table.count, point_table.records.size()});
    TableCursor table(point_table, count);

    // Until a ZONE line says otherwise, the segment's nodes lie in the walk
    // zone: their nets are sought from where that zone begins in the table,
    // so that points of a lower zone listed first do not hide theirs.
    Position zone_start = table.find_zone(s.walk_zone);
    Position net_start = zone_start;
    int with_points = 0;
    IncludedNetTest included(walk.include_nets);

    while (nodes.next()) {
        const NodeAddress& at = nodes.address();
        if (nodes.line().zone_line) {
            zone_start = table.find_zone(at.zone);
        }
        if (nodes.line().net_line) {
            net_start = table.find_net(zone_start, at);
        }
        if (std::optional<NodeOutcome> listed = listed_out(walk, at)) {
            note_outcome(walk.ledger, at, *listed);
            continue;
        }
        if (s.skip_coordinators && nodes.coordinator()) {
            note_outcome(walk.ledger, at, nodes.coordinator_outcome());
            continue;
        }
        const PointSpan span = table.points_of(net_start, at);
        if (span.end > span.first) {
            ++with_points;
            mail_points(walk, nodes, table, span);
        } else {
            mail_no_points(walk, nodes, included);
        }
    }
    return with_points;
}

}  // namespace tallyrun
