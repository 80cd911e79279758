// The pass before the walk: the inputs read through as the walk will read
// them, so that an error in them ends the run before its first message.

#include "walk/walk_check.h"
#include "common/format.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "platform/dos_file_name.h"
#include "walk/node_cursor.h"
#include "walk/segment_file_walk.h"

namespace tallyrun {

void check_walk_inputs(const WalkContext& walk, const std::string& nodelist_path) {
    // The walk's own context, but nothing of what the pass meets counts,
    // and a dry run's ledger gets only the walk's notes.
    RunCounters scratch;
    const WalkContext checking{walk.settings,     walk.exclude_list, walk.recent_list, walk.include_nets,
                               walk.reporter,     scratch,           walk.writer,      walk.files,
                               nullptr,           nullptr,           nullptr,          nullptr,
                               nullptr,           walk.segment_pass};
    int entries = 0;
    if (walk.settings.pointlist_mode) {
        NodeCursor nodes(checking, nodelist_path, NodeCursorUse::check);
        while (nodes.next()) {
        }
        entries = nodes.entries_read();
    } else {
        entries = check_segment_file_inputs(checking, nodelist_path);
    }
    if (entries == 0) {
        walk.reporter.fatal(ERROR_READING_NODELIST,
                            format("%s holds no node line, only comments and POINT lines: no node could be "
                                   "mailed. Is it the nodelist segment (option n)?",
                                   find_dos_file(walk.files, nodelist_path).c_str()));
    }
}

}  // namespace tallyrun
