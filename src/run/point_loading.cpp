#include "run/point_loading.h"

#include <memory>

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

void load_point_table(RunState& run) {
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

    FileReader& files = run.platform.files;
    std::string path = find_list_file(files, reporter, run.settings.pointlist_name, "POINTPL", LIST_WILDCARD_EXT,
                                      ERROR_POINTLIST_NOT_FOUND);
    const std::string found = find_dos_file(files, path);
    OpenedText opened = open_text_file(files, found);
    if (opened.status != FileStatus::ok) {
        reporter.fatal(ERROR_OPENING_POINTLIST, unreadable_file_text(found, opened.reason));
    }
    std::unique_ptr<TextFile> file = std::move(opened.file);
    reporter.report_line(format("Reading pointlist: %s\n", path.c_str()), LEVEL_PROGRESS);
    // Read with its CRs dropped, such a file is one line: at most one
    // point, and every node told it has none or too few.
    if (file->lines_end_in_cr_alone()) {
        reporter.fatal(ERROR_POINTLIST_NOT_UNDERSTOOD, cr_line_ends_text(path));
    }
    // A Boss address without zone is in the own zone; points listed under
    // their node's own line before any Zone line are in the zone that the
    // walk gives their node.
    NodelistFormState state(run.settings.own_address.node_address.zone, run.settings.walk_zone);
    std::size_t slot = 0;
    bool rejected = false;
    while (slot < capacity) {
        ReadResult result = read_point(run.point_table, reporter, *file, state, slot);
        if (result == ReadResult::end) {
            break;
        }
        if (result == ReadResult::stored) {
            ++slot;
        } else {
            rejected = true;
            run.skipped_point_lines.push_back(state.rejected_line);
        }
    }
    // A full table is only too small when a further point follows: look
    // for one, past any rejected lines, without storing it.
    if (slot == capacity) {
        PointEntry beyond;
        ReadResult result = ReadResult::rejected;
        while (result == ReadResult::rejected) {
            result = read_point_entry(beyond, reporter, *file, state);
        }
        if (result == ReadResult::stored) {
            reporter.report_line("Warning: Not enough memory, not all points read!\n", LEVEL_ERROR);
            reporter.raise_exit_code(EXIT_POINT_TABLE_FULL);
        }
    }
    // A read that fails is no end of the list: the nodes whose points come
    // after it would be told that they have none.
    if (file->failed()) {
        reporter.fatal(ERROR_OPENING_POINTLIST,
                       found + " cannot be read to its end: " + failed_read_text(file->failure_reason()) + ".");
    }
    file.reset();
    run.points_read = static_cast<int>(slot);
    run.point_table.count = slot;
    reporter.report_line(format("%d Points read.\n", run.points_read), LEVEL_PROGRESS);
    // A list of which not one point line could be read is a list of
    // another format, not a net without points: the walk would send every
    // node the false news that it has none. Its lines were rejected, or ran
    // on into one record that the file ended in, or they were node lines
    // only: a nodelist given for the pointlist (its Boss lines alone are a
    // net whose points are all gone, which runs).
    if (slot == 0 && state.node_line_seen) {
        reporter.fatal(ERROR_POINTLIST_NOT_UNDERSTOOD,
                       path + " looks like a nodelist: it holds node lines and not one point.");
    }
    if (slot == 0 && (rejected || state.ended_in_record)) {
        reporter.fatal(ERROR_POINTLIST_NOT_UNDERSTOOD);
    }
    reporter.report_line("Sorting points.\n", LEVEL_PROGRESS);
    sort_points(run.point_table, slot);
}

}  // namespace tallyrun
