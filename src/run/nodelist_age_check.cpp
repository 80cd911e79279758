#include "run/nodelist_age_check.h"

#include <cctype>

#include "common/error_codes.h"
#include "common/format.h"
#include "lists/list_files.h"
#include "run/operator_prompt.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

constexpr int KEY_ENTER = 13;

}  // namespace

void check_nodelist_age(RunState& run) {
    long long days = 0;
    if (!nodelist_is_old(run.platform.files, run.platform.clock, run.reporter, run.settings.nodelist_name, &days)) {
        return;
    }
    run.reporter.report_line(
        format("Warning: %s is older than %d days\n", run.settings.nodelist_name.c_str(), MAX_LIST_AGE_DAYS),
        LEVEL_OLD_LIST);
    if (run.settings.ask_on_old_nodelist) {
        // A run from cron, where nobody can answer, must leave in its log
        // why it asked and what lets the next one go on.
        ask_to_continue(run, format("%s was last changed %lld days ago: give -a to go on without asking, or a "
                                    "newer nodelist segment.",
                                    run.settings.nodelist_name.c_str(), days));
    }
}

void ask_to_continue(RunState& run, std::string_view why) {
    run.reporter.console("Continue? (Y/N) ");
    run.reporter.flush();
    int key = std::toupper(wait_for_key(run.platform, PROMPT_TIMEOUT));
    if (key != 'Y' && key != 'J' && key != KEY_ENTER) {
        run.reporter.fatal(ERROR_USER_ABORT, why);
    }
    run.reporter.console("\n");
    // While the question waited the coordinator may have put a segment
    // file in place, on a file system that need not show it in the
    // directory's time (FAT): the directory is listed anew for the walk.
    run.segment_pass.recent_listing.clear();
}

}  // namespace tallyrun
