// Segment-file mode: every selected node of the included nets of the query
// zone gets a message that quotes its own point segment file, or the
// no-points message when it has none.

#include <memory>

#include "common/reporter.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "netmail/message_writer.h"
#include "netmail/node_cursor.h"
#include "netmail/nodelist_walks.h"
#include "netmail/run_counters.h"
#include "netmail/segment_file.h"
#include "netmail/walk_common.h"
#include "netmail/walk_message.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/listing_lookup.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// A node's own point segment file as the walk quotes it: where it was
// found, the file opened for reading, and its date as it was when opened.
struct SegmentFile {
    std::string path;
    std::unique_ptr<TextFile> text;  // null: the node has no file
    SegmentFileDate date;
};

// The directory of the segment pattern, listed once for the whole walk:
// reading it again, or passing over all of its names, for every node that
// has no file would cost the square of a large region's size. Only names
// and kinds are listed: a file's date is taken when it is opened. A file
// added meanwhile is not seen.
class SegmentDirectory {
public:
    // directory: empty or ending in its separator, found whatever its
    // letter case, like the names in it.
    SegmentDirectory(FileReader& files, const std::string& directory)
        : files_(files),
          directory_(find_dos_file(files, directory)),
          listing_(files.list_names(directory_)),
          names_(listing_) {}
    SegmentDirectory(const SegmentDirectory&) = delete;
    SegmentDirectory& operator=(const SegmentDirectory&) = delete;

    // The file of that name (name and extension) the way find_dos_file()
    // finds it, the exact name first, else the first equal but for letter
    // case, opened once. No text when there is none or it is no regular
    // file that can be opened: no error, the node simply has no file.
    SegmentFile open_file_of(std::string_view name) const {
        SegmentFile found;
        const DirectoryEntry* entry = names_.find(name);
        if (entry == nullptr || entry->kind != FileKind::regular) {
            return found;
        }
        found.path = directory_ + entry->name;
        OpenedText opened = open_text_file(files_, found.path);
        if (opened.status == FileStatus::ok) {
            found.text = std::move(opened.file);
            found.date = segment_file_date_of(local_time_of(found.text->info().modified));
        }
        return found;
    }

private:
    FileReader& files_;
    std::string directory_;  // as found on disk
    DirectoryListing listing_;
    IgnoringCaseIndex names_;  // of listing_
};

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
        walk.writer.write_message_text(line);
        walk.writer.write_message_text("\r");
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
    // Without a place for the node number no node could have a file, and
    // every node would be told that it has no points: a mistake in the
    // settings, stopped before anything is written.
    if (!has_node_number_place(s.recent_spec)) {
        walk.reporter.fatal(ERROR_NO_SEGMENT_PATTERN);
    }
    NodeCursor nodes(walk, nodelist_path);
    start_walk_counters(walk);
    // Every node's file is sought in the one directory of the pattern.
    const std::size_t separator = s.recent_spec.rfind(PATH_SEPARATOR);
    const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
    const SegmentDirectory segment_files(walk.files, s.recent_spec.substr(0, name_start));
    int with_files = 0;

    while (nodes.next()) {
        const NodeAddress& at = nodes.address();
        if (at.zone != s.query_zone || !is_included_net(walk.include_nets, at.net)) {
            continue;
        }
        if (s.skip_coordinators && nodes.coordinator()) {
            continue;
        }
        if (is_excluded(walk.exclude_list, at.zone, at.net, at.node) ||
            is_recent(walk.recent_list, at.zone, at.net, at.node)) {
            continue;
        }

        const SegmentFileName segment = segment_file_name(s.recent_spec, at.node);
        SegmentFile file;
        if (segment.fits) {
            file = segment_files.open_file_of(std::string_view(segment.name).substr(name_start));
        }
        const bool found = file.text != nullptr;
        if ((s.only_no_points && found) || (s.only_points && !found)) {
            continue;
        }
        // The subject and %6 name the very file that is quoted, with the
        // date it had when it was opened.
        WalkMessage message(nodes.recipient(), found ? POINTS_MESSAGE : NO_POINTS_MESSAGE);
        message.segment_file_name = found ? file.path : segment.name;
        message.date = file.date;
        send_walk_message(walk, message, [&] {
            if (!found) {
                return 0;
            }
            const int points = quote_segment_file(walk, *file.text);
            file.text.reset();
            return points;
        });
        if (found) {
            ++with_files;
        }
    }
    return with_files;
}

}  // namespace tallyrun
