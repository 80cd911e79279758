#include "run/point_loading.h"

#include <memory>
#include <optional>
#include <string>

#include "common/error_codes.h"
#include "common/error_detail.h"
#include "common/format.h"
#include "lists/list_files.h"
#include "lists/nodelist_form.h"
#include "lists/pointlist_reader.h"
#include "platform/dos_file_name.h"
#include "platform/text_file.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

// Plans the table from the free memory and creates it, with the console
// line of its size. Returns its capacity; error 99 (fatal) when the memory
// is too little.
std::uint32_t create_table(RunState& run) {
    Reporter& reporter = run.reporter;
    std::optional<PointCapacity> planned = plan_point_capacity(run.platform.memory.free_bytes());
    if (!planned) {
        reporter.fatal(ERROR_NO_MEMORY);
    }
    const std::uint32_t capacity = planned->records;
    reporter.console(planned->capped ? "\nPlenty of m" : "\nM");
    reporter.console(format("emory for %u points", capacity));
    if (!create_point_table(run.point_table, capacity)) {
        reporter.fatal(ERROR_NO_MEMORY);
    }
    reporter.console(".\n");
    return capacity;
}

// The pointlist open for reading.
struct OpenPointlist {
    std::string path;   // as the settings name it, for the reports
    std::string found;  // the file on the disk, whatever its letter case
    std::unique_ptr<TextFile> file;
};

// Finds the newest pointlist (error 16, fatal, when there is none), opens
// it (error 15, fatal) and reports it; error 30 (fatal) when its lines end
// in CR alone.
OpenPointlist open_pointlist(RunState& run) {
    Reporter& reporter = run.reporter;
    FileReader& files = run.platform.files;
    OpenPointlist list;
    list.path = find_list_file(files, reporter, run.settings.pointlist_name, "POINTPL", LIST_WILDCARD_EXT,
                               ERROR_POINTLIST_NOT_FOUND);
    list.found = find_dos_file(files, list.path);
    OpenedText opened = open_text_file(files, list.found);
    if (opened.status != FileStatus::ok) {
        reporter.fatal(ERROR_OPENING_POINTLIST, unreadable_file_text(list.found, opened.reason));
    }
    list.file = std::move(opened.file);
    reporter.report_line(format("Reading pointlist: %s\n", list.path.c_str()), LEVEL_PROGRESS);
    // Read with its CRs dropped, such a file is one line: at most one
    // point, and every node told it has none or too few.
    if (list.file->lines_end_in_cr_alone()) {
        reporter.fatal(ERROR_POINTLIST_NOT_UNDERSTOOD, cr_line_ends_text(list.path));
    }
    return list;
}

// What the reading of the list stored: how many points, and whether a
// line was rejected on the way.
struct PointsRead {
    std::size_t count = 0;
    bool rejected = false;
};

// Reads points into the table until the list ends or the table is full;
// the number of each rejected line goes into the run's skipped lines.
PointsRead read_points(RunState& run, TextFile& file, NodelistFormState& state, std::uint32_t capacity) {
    PointsRead read;
    while (read.count < capacity) {
        ReadResult result = read_point(run.point_table, run.reporter, file, state, read.count);
        if (result == ReadResult::end) {
            break;
        }
        if (result == ReadResult::stored) {
            ++read.count;
        } else {
            read.rejected = true;
            run.skipped_point_lines.push_back(state.rejected_line);
        }
    }
    return read;
}

// A full table is only too small when a further point follows: looks for
// one, past any rejected lines, without storing it, and warns when there
// is one.
void warn_of_points_beyond(Reporter& reporter, TextFile& file, NodelistFormState& state) {
    PointEntry beyond;
    ReadResult result = ReadResult::rejected;
    while (result == ReadResult::rejected) {
        result = read_point_entry(beyond, reporter, file, state);
    }
    if (result == ReadResult::stored) {
        reporter.report_line("Warning: Not enough memory, not all points read!\n", LEVEL_ERROR);
        reporter.raise_exit_code(EXIT_POINT_TABLE_FULL);
    }
}

// A list of which not one point line could be read is a list of another
// format, not a net without points: the walk would send every node the
// false news that it has none. Its lines were rejected, or ran on into one
// record that the file ended in, or they were node lines only: a nodelist
// given for the pointlist (its Boss lines alone are a net whose points are
// all gone, which runs). Error 30 (fatal).
void refuse_list_without_points(Reporter& reporter, const std::string& path, const NodelistFormState& state,
                                const PointsRead& read) {
    if (read.count == 0 && state.node_line_seen) {
        reporter.fatal(ERROR_POINTLIST_NOT_UNDERSTOOD,
                       path + " looks like a nodelist: it holds node lines and not one point.");
    }
    if (read.count == 0 && (read.rejected || state.ended_in_record)) {
        reporter.fatal(ERROR_POINTLIST_NOT_UNDERSTOOD);
    }
}

}  // namespace

void load_point_table(RunState& run) {
    Reporter& reporter = run.reporter;
    const std::uint32_t capacity = create_table(run);
    OpenPointlist list = open_pointlist(run);
    // A Boss address without zone is in the own zone; points listed under
    // their node's own line before any Zone line are in the zone that the
    // walk gives their node.
    NodelistFormState state(run.settings.own_address.node_address.zone, run.settings.walk_zone);
    const PointsRead read = read_points(run, *list.file, state, capacity);
    if (read.count == capacity) {
        warn_of_points_beyond(reporter, *list.file, state);
    }
    // A read that fails is no end of the list: the nodes whose points come
    // after it would be told that they have none.
    if (list.file->failed()) {
        reporter.fatal(ERROR_OPENING_POINTLIST, list.found + " cannot be read to its end: " +
                                                    failed_read_text(list.file->failure_reason()) + ".");
    }
    list.file.reset();
    run.points_read = static_cast<int>(read.count);
    run.point_table.count = read.count;
    reporter.report_line(format("%d Points read.\n", run.points_read), LEVEL_PROGRESS);
    refuse_list_without_points(reporter, list.path, state, read);
    reporter.report_line("Sorting points.\n", LEVEL_PROGRESS);
    sort_points(run.point_table, read.count);
}

}  // namespace tallyrun
