/*
 * Turns address lists and the nets queried into wrapped report lines. Width is tested only after a
 * piece is added, so a line may pass 60 columns but no address or number is split. Neither
 * function sorts its input.
 */
#include "run/run_reports.h"

#include <string>

#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"

namespace tallyrun {
namespace {

// A listing line ends as soon as it has reached this column.
constexpr std::size_t LIST_LINE_WIDTH = 60;

}  // namespace

void report_address_list(Reporter& reporter, AddressList& list, std::string_view header,
                         const NodeAddress& default_net) {
    // Zeros must be filled in before same_net compares neighbours.
    list.complete(default_net);
    std::size_t i = 0;
    while (i < list.count()) {
        std::string line = i == 0 ? std::string(header) : std::string();
        while (line.size() < LIST_LINE_WIDTH && i < list.count()) {
            const NodeAddress& entry = list.entries[i];
            const NodeAddress* previous = i > 0 ? &list.entries[i - 1] : nullptr;
            // The short form needs an address before it on the same line, so a wrapped line starts
            // with a full one even within one net.
            if (previous != nullptr && !line.empty() && same_net(*previous, entry)) {
                line += ',';
                append_unsigned(line, entry.node);
            } else {
                line += ' ';
                append_node_address(line, entry);
            }
            ++i;
        }
        reporter.report_line(line + "\n", LEVEL_PROGRESS);
    }
}

void report_no_points_summary(Reporter& reporter, int no_points_sent, std::uint16_t query_zone,
                              const IncludeNets& nets) {
    // A zero slot ends the nets, so a zero in slot 1 means there is just one.
    if (nets.slots[1] == 0) {
        reporter.report_line(
            format("%d Nodes in net %u:%u queried that have no points.\n", no_points_sent, query_zone, nets.slots[0]),
            LEVEL_PROGRESS);
        return;
    }
    std::string line =
        format("%d Nodes that have no points queried in nets %u:%u", no_points_sent, query_zone, nets.slots[0]);
    for (std::size_t k = 1; k < INCLUDE_NETS_MAX && nets.slots[k] != 0; ++k) {
        line += format(",%u", nets.slots[k]);
        // Exactly 60 columns does not end the line here, though it does in the address list.
        if (line.size() > LIST_LINE_WIDTH) {
            reporter.report_line(line + "\n", LEVEL_PROGRESS);
            line.clear();
        }
    }
    // Empty when the last net has just ended a line; reporting it would add a blank one.
    if (!line.empty()) {
        reporter.report_line(line + "\n", LEVEL_PROGRESS);
    }
}

}  // namespace tallyrun
