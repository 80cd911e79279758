// Pointlist mode: the nodelist segment is walked from its first line to its
// last, and every node is looked up in the sorted point table by moving
// forward from the place where its zone and its net begin.

#include <algorithm>
#include <optional>

#include "common/format.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "lists/point_table.h"
#include "netmail/message_writer.h"
#include "netmail/node_cursor.h"
#include "netmail/nodelist_walks.h"
#include "netmail/run_counters.h"
#include "netmail/walk_common.h"

namespace tallyrun {
namespace {

using Position = std::optional<std::size_t>;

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
    // zone or net.
    Position find_node(Position net_start, const NodeAddress& address) const {
        if (!net_start) {
            return std::nullopt;
        }
        std::size_t p = *net_start;
        while (inside(p) && at(p).node < address.node) {
            ++p;
        }
        return inside(p) && at(p).zone == address.zone && at(p).net == address.net ? Position(p) : std::nullopt;
    }

    bool holds(std::size_t position, const NodeAddress& address) const {
        if (!inside(position)) {
            return false;
        }
        const PointEntry& entry = at(position);
        return entry.zone == address.zone && entry.net == address.net && entry.node == address.node;
    }

private:
    const PointTable& table_;
    std::size_t count_;
};

}  // namespace

int walk_point_table(const WalkContext& walk, const PointTable& point_table, const std::string& nodelist_path,
                     int point_count) {
    const Settings& s = walk.settings;
    RunCounters& counters = walk.counters;
    MessageWriter& writer = walk.writer;
    NodeCursor nodes(walk, nodelist_path);
    start_walk_counters(walk);

    std::size_t count = point_count > 0 ? static_cast<std::size_t>(point_count) : 0;
    count = std::min({count, point_table.count, point_table.records.size()});
    TableCursor table(point_table, count);

    // Until a ZONE line says otherwise, the segment's nodes lie in the walk
    // zone: their nets are sought from where that zone begins in the table,
    // so that points of a lower zone listed first do not hide theirs.
    Position zone_start = table.find_zone(nodes.address().zone);
    Position net_start = zone_start;
    int with_points = 0;

    SegmentFileDate no_date;
    while (nodes.next()) {
        const NodeAddress& at = nodes.address();
        if (nodes.line().zone_line) {
            zone_start = table.find_zone(at.zone);
        }
        if (nodes.line().net_line) {
            net_start = table.find_net(zone_start, at);
        }
        if (is_excluded(walk.exclude_list, at.zone, at.net, at.node) ||
            is_recent(walk.recent_list, at.zone, at.net, at.node)) {
            continue;
        }
        if (s.skip_coordinators && nodes.coordinator()) {
            continue;
        }

        const Recipient to = nodes.recipient();
        Position node_start = table.find_node(net_start, at);
        int points = 0;
        bool message_open = false;
        if (node_start) {
            for (std::size_t p = *node_start; table.holds(p, at); ++p) {
                const PointEntry& entry = table.at(p);
                if (!s.only_no_points) {
                    if (!message_open) {
                        writer.begin_message(counters.message_number, to, POINTS_MESSAGE, "", no_date);
                        message_open = true;
                    }
                    char name[POINT_NAME_MAX + 1];
                    get_point_name(entry, name);
                    writer.write_message_text(
                        compose_point_line(name, entry.zone, entry.net, entry.node, entry.point));
                }
                ++counters.points_handled;
                ++points;
            }
        }

        if (points > 0) {
            ++with_points;
            if (message_open) {
                counters.message_number = writer.finish_message(to, POINTS_MESSAGE, no_date);
                walk.reporter.report_line(
                    compose_report_line(counters.message_number, to.name, at.zone, at.net, at.node) +
                        format("%3d points.\n", points),
                    LEVEL_PROGRESS);
                ++counters.message_number;
            }
        } else if (is_included_net(walk.include_nets, at.net) && at.zone == s.query_zone &&
                   (at.node != 0 || s.query_node_zero)) {
            writer.begin_message(counters.message_number, to, NO_POINTS_MESSAGE, "", no_date);
            counters.message_number = writer.finish_message(to, NO_POINTS_MESSAGE, no_date);
            ++counters.no_points_sent;
            walk.reporter.report_line(
                compose_report_line(counters.message_number, to.name, at.zone, at.net, at.node) + " No points.\n",
                LEVEL_PROGRESS);
            ++counters.message_number;
        }
    }
    return with_points;
}

}  // namespace tallyrun
