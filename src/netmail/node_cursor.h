#pragma once

// The nodes of the nodelist segment in its order: every entry that the
// reader yields, with the zone, net and node it stands for.

#include <cstdint>
#include <string>

#include "common/ftn_address.h"
#include "netmail/message_writer.h"
#include "netmail/walk_common.h"
#include "netmail/walk_context.h"

namespace tallyrun {

// Keeps the address that the segment's ZONE, REGION and HOST lines set, so
// that a walk only decides what each node gets.
class NodeCursor {
public:
    // Opens the segment as NodelistReader does (error 12, fatal). Until the
    // first entry the zone is the walk_zone setting, net and node are 0.
    NodeCursor(const WalkContext& walk, const std::string& path);

    // Moves to the next entry that passes the reader's filters and takes
    // its address: a ZONE line sets zone and net to its number, a REGION
    // or HOST line the net, both with node 0; any other line sets the
    // node. False at the end; errors as NodelistReader::next.
    bool next();

    // The entry moved to last; its kind flags tell what it changed: a
    // zone line the zone and the net, a net line the net.
    const NodeLine& line() const { return line_; }
    // The zone, net and node after the entry moved to last.
    const NodeAddress& address() const { return address_; }
    // Node 0 of its net or a HUB line: what skip_coordinators leaves out.
    bool coordinator() const { return address_.node == 0 || line_.hub_line; }
    // The entry's sysop (underscores as blanks) at the current address;
    // valid until the next move.
    Recipient recipient() const { return {line_.sysop_name, address_.zone, address_.net, address_.node}; }

private:
    NodelistReader reader_;
    NodeLine line_;
    NodeAddress address_;
};

}  // namespace tallyrun
