/*
 * Turns the reader's entries into full addresses by carrying zone and net forward from line to
 * line.
 */
#include "netmail/node_cursor.h"

#include "config/settings.h"

namespace tallyrun {

NodeCursor::NodeCursor(const WalkContext& walk, const std::string& path)
    : reader_(walk, path), address_{walk.settings.walk_zone, 0, 0} {}

bool NodeCursor::next() {
    if (!reader_.next(line_)) {
        return false;
    }
    if (line_.zone_line) {
        address_.zone = line_.number;
    }
    // Not an else branch: a line flagged as both zone and net sets both.
    if (line_.net_line) {
        address_.net = line_.number;
        address_.node = 0;
    } else {
        address_.node = line_.number;
    }
    return true;
}

}  // namespace tallyrun
