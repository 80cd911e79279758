/*
 * Ties a run to the record of the runs before it, in two ways. The warning reads the recent nodes
 * from the record, rehearses the walk to learn which nodes it would mail, and counts those found
 * in both. The resume works in two halves around the walk: the first puts the nodes already mailed
 * and the time of their run into the run state, and the second uses that time again once the walk
 * has counted its messages.
 */
#include "run/rerun_steps.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "common/format.h"
#include "message/round_history.h"
#include "run/run_state.h"
#include "walk/point_table_walk.h"
#include "walk/segment_file_walk.h"

namespace tallyrun {
namespace {

std::string time_text(const LocalTime& t) {
    return format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Divisions round down: 119 minutes are still told in minutes, 7200 seconds become 2 hours, and so
// do 179 minutes. Hours start at 2, so that text needs no singular.
std::string ago_text(std::int64_t seconds) {
    const std::int64_t minutes = seconds / 60;
    if (minutes < 1) {
        return "less than a minute ago";
    }
    if (minutes < 120) {
        return format("%lld minute%s ago", static_cast<long long>(minutes), minutes == 1 ? "" : "s");
    }
    return format("%lld hours ago", static_cast<long long>(minutes / 60));
}

// The nodes that the walk would mail, in order, found by the walk itself
// with nothing written, reported or counted.
std::vector<NodeAddress> planned_nodes(RunState& run, const std::string& nodelist_path) {
    std::vector<NodeAddress> planned;
    RunCounters scratch;
    WalkContext walk = run.walk_context();
    // The values go in by position, so their order must match WalkContext. Here scratch takes the
    // place of the run's counters, which report_resume_end later reads, and the planned list
    // receives the nodes.
    const WalkContext planning{walk.settings, walk.exclude_list, walk.recent_list, walk.include_nets,
                               walk.reporter, scratch,           walk.writer,      walk.files,
                               nullptr,       nullptr,           walk.mailed_before, &planned,
                               walk.round_nodes};
    if (run.settings.pointlist_mode) {
        walk_point_table(planning, run.point_table, nodelist_path, run.points_read);
    } else {
        walk_segment_files(planning, nodelist_path);
    }
    return planned;
}

}  // namespace

void warn_of_recent_mailing(RunState& run, const std::string& nodelist_path) {
    const LocalTime now = run.platform.clock.now_local();
    const std::map<NodeAddress, LocalTime> recent =
        nodes_mailed_within(run.platform.files, ROUND_FILE_NAME, now, RERUN_WINDOW_SECONDS);
    if (recent.empty()) {
        return;
    }
    std::vector<NodeAddress> planned = planned_nodes(run, nodelist_path);
    // std::unique drops only neighbours that are equal, hence the sort first. A plan of A, B, A
    // becomes A, B, and A counts once in the warning.
    std::sort(planned.begin(), planned.end());
    planned.erase(std::unique(planned.begin(), planned.end()), planned.end());
    int again = 0;
    std::optional<LocalTime> latest;
    for (const NodeAddress& node : planned) {
        const auto found = recent.find(node);
        if (found == recent.end()) {
            continue;
        }
        ++again;
        // Keeps the newest time among the matches. It is set with the first match, so once the
        // zero count has returned below, latest holds a value to dereference.
        if (!latest || *latest < found->second) {
            latest = found->second;
        }
    }
    if (again == 0) {
        return;
    }
    run.reporter.report_line(format("Warning: %d of the nodes to mail %s mailed %s (%s).\n", again,
                                    again == 1 ? "was" : "were", ago_text(seconds_between(*latest, now)).c_str(),
                                    ROUND_FILE_NAME),
                             LEVEL_ERROR);
}

void take_over_stopped_run(RunState& run) {
    // Only a found record leaves the switch; the code after it relies on fatal not returning. An
    // unreadable record gets a line of its own first, then ends with the same error as a missing
    // or empty one.
    const StoppedRun stopped = run_to_resume(run.platform.files, ROUND_FILE_NAME);
    switch (stopped.status) {
        case StoppedRun::Status::found: break;
        case StoppedRun::Status::unreadable:
            run.reporter.report_line(std::string(ROUND_FILE_NAME) + " cannot be read.\n", LEVEL_ERROR);
            [[fallthrough]];
        case StoppedRun::Status::missing:
        case StoppedRun::Status::empty:
            run.reporter.fatal(ERROR_NO_ROUND_RECORDED,
                               "--resume goes on from the last run that TALLYRUN.RND in the current directory "
                               "records; without it the nodes already mailed are not known: run in the directory "
                               "of the stopped run, or leave --resume out and exclude them (e=).");
    }
    run.resumed_run_time = stopped.run_time;
    for (const NodeAddress& node : stopped.mailed) {
        run.mailed_before.append(node);
    }
    const int mailed = static_cast<int>(stopped.mailed.size());
    run.reporter.report_line(format("Resuming the run of %s: the %d node%s it mailed %s passed over.\n",
                                    time_text(stopped.run_time).c_str(), mailed, mailed == 1 ? "" : "s",
                                    mailed == 1 ? "is" : "are"),
                             LEVEL_PROGRESS);
}

void report_resume_end(RunState& run) {
    // Must run after the walk, since the count is also zero before it.
    if (run.counters.messages_written == 0) {
        run.reporter.report_line(format("Nothing to resume: the run of %s mailed every node of the selection.\n",
                                        time_text(run.resumed_run_time).c_str()),
                                 LEVEL_PROGRESS);
    }
}

}  // namespace tallyrun
