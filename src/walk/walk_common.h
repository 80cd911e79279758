#pragma once

// What the two nodelist walks share besides the cursor: the start of a
// walk, the lists that leave a node out, the report line of a message, and
// the point line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "walk/walk_context.h"
#include "walk/walk_ledger.h"

namespace tallyrun {

// Clears nodes_read and points_handled and takes the first free message
// number into the counters' message_number, from the writer's one listing
// of the netmail directory for the walk (MessageWriter::start_walk);
// error 10 (fatal) below 1. A walk that only plans takes 1 and lists
// nothing.
void start_walk_counters(const WalkContext& walk);

// Whether the exclusion list (first), the recent list or the nodes that a
// resumed run mailed hold the node.
std::optional<NodeOutcome> listed_out(const WalkContext& walk, const NodeAddress& node);

// is_included_net() asked anew only when the net changes: a segment's
// nodes come net by net, and the included nets are searched from the
// first for every node otherwise.
class IncludedNetTest {
public:
    explicit IncludedNetTest(const IncludeNets& nets) : nets_(nets) {}
    bool operator()(std::uint16_t net);

private:
    const IncludeNets& nets_;
    bool asked_ = false;
    std::uint16_t net_ = 0;
    bool included_ = false;
};

// The report line of a message up to its count part: "%3d.MSG to:  %s"
// filled with blanks to 40 characters, then "(%u:%u/%u)" filled to 17.
// A part longer than its width is kept whole. append_report_line() adds it
// to out, for a walk that keeps one text for all its lines.
std::string compose_report_line(int message_number, std::string_view sysop_name, const NodeAddress& node);
void append_report_line(std::string& out, int message_number, std::string_view sysop_name, const NodeAddress& node);

// One point of a points message: the name (underscores as blanks) filled
// with blanks to 45 characters, then "%u:%u/%u.%u" and CR LF.
std::string compose_point_line(std::string_view name, const FtnAddress& point);
void append_point_line(std::string& out, std::string_view name, const FtnAddress& point);

}  // namespace tallyrun
