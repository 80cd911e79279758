// Segment-file mode: every selected node of the included nets of the query
// zone gets a message that quotes its own point segment file, or the
// no-points message when it has none.

#include <memory>

#include "common/format.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "netmail/message_writer.h"
#include "netmail/nodelist_walks.h"
#include "netmail/run_counters.h"
#include "netmail/segment_file.h"
#include "netmail/walk_common.h"
#include "platform/directory_name_index.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// Writes every line of the file into the open message, each followed by a
// CR (its LF stays in front of it), and counts its points. Returns the
// node's count; points_handled follows every change of it.
int quote_segment_file(const WalkContext& walk, TextFile& file) {
    SegmentPointCounter counter;
    std::string line;
    while (read_text_line(file, line)) {
        // A NUL byte would end the message text in the middle; the line
        // ends there, as a C string would.
        if (std::size_t nul = line.find('\0'); nul != std::string::npos) {
            line.resize(nul);
        }
        walk.writer.write_message_text(line + "\r");
        walk.counters.points_handled += counter.add_line(line);
    }
    if (file.failed()) {
        walk.reporter.fatal(ERROR_READING_NODELIST);
    }
    return counter.points();
}

}  // namespace

int walk_segment_files(const WalkContext& walk, const std::string& nodelist_path) {
    const Settings& s = walk.settings;
    RunCounters& counters = walk.counters;
    // Without a place for the node number no node could have a file, and
    // every node would be told that it has no points: a mistake in the
    // settings, stopped before anything is written.
    if (!has_node_number_place(s.recent_spec)) {
        walk.reporter.fatal(ERROR_NO_SEGMENT_PATTERN);
    }
    NodelistReader nodelist(walk, nodelist_path);
    start_walk_counters(walk);
    // Every node's file is sought in the one directory of the pattern,
    // read once for the whole walk.
    const std::size_t separator = s.recent_spec.rfind(PATH_SEPARATOR);
    const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    const DirectoryNameIndex segment_files(walk.files, s.recent_spec.substr(0, name_start),
                                           s.recent_spec.size() - name_start);

    std::uint16_t zone = s.walk_zone;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    int with_files = 0;

    NodeLine line;
    while (nodelist.next(line)) {
        if (line.zone_line) {
            zone = line.number;
            net = line.number;
            node = 0;
            if (zone != s.query_zone) {
                continue;
            }
        }
        if (line.net_line) {
            net = line.number;
            node = 0;
        }
        if (zone != s.query_zone || !is_included_net(walk.include_nets, net)) {
            continue;
        }
        if (!line.net_line) {
            node = line.number;
        }
        if (s.skip_coordinators && (node == 0 || line.hub_line)) {
            continue;
        }
        if (is_excluded(walk.exclude_list, zone, net, node) || is_recent(walk.recent_list, zone, net, node)) {
            continue;
        }

        SegmentFileName segment = segment_file_name(s.recent_spec, node);
        const std::string found_path =
            segment.fits ? segment_files.find(std::string_view(segment.name).substr(name_start)) : segment.name;
        std::unique_ptr<TextFile> file;
        if (segment.fits) {
            // A file that cannot be opened, a directory among them, is no
            // file of the node: it gets the no-points message.
            file = open_text_file(walk.files, found_path).file;
        }
        const bool found = file != nullptr;
        if ((s.only_no_points && found) || (s.only_points && !found)) {
            continue;
        }
        // The writer takes the file's date from the very file that is quoted.
        const std::string segment_name = found ? found_path : segment.name;
        const MessageKind kind = found ? POINTS_MESSAGE : NO_POINTS_MESSAGE;
        const Recipient to{line.sysop_name, zone, net, node};
        SegmentFileDate date;
        walk.writer.begin_message(counters.message_number, to, kind, segment_name, date);
        int points = 0;
        if (found) {
            points = quote_segment_file(walk, *file);
            file.reset();
            ++with_files;
        }
        counters.message_number = walk.writer.finish_message(to, kind, date);
        walk.reporter.report_line(compose_report_line(counters.message_number, line.sysop_name, zone, net, node) +
                                      format("%3d points.\n", points),
                                  LEVEL_PROGRESS);
        ++counters.message_number;
    }
    return with_files;
}

}  // namespace tallyrun
