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
    if (!nodelist_is_old(run.platform.files, run.platform.clock, run.reporter, run.settings.nodelist_name)) {
        return;
    }
    run.reporter.report_line(format("Warning: %s is older than %d days\n",
                                    run.settings.nodelist_name.c_str(), MAX_LIST_AGE_DAYS),
                             LEVEL_OLD_LIST);
    if (run.settings.ask_on_old_nodelist) {
        ask_to_continue(run);
    }
}

void ask_to_continue(RunState& run) {
    run.reporter.console("Continue? (Y/N) ");
    run.reporter.flush();
    int key = std::toupper(wait_for_key(run.platform, PROMPT_TIMEOUT));
    if (key != 'Y' && key != 'J' && key != KEY_ENTER) {
        run.reporter.fatal(ERROR_USER_ABORT);
    }
    run.reporter.console("\n");
}

}  // namespace tallyrun
