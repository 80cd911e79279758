#include "run/round_steps.h"

#include <string>
#include <vector>

#include "run/round_answers.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

std::vector<RoundNode> answers(RunState& run, RoundScope scope) {
    return find_round_answers(run.platform.files, run.reporter, ROUND_FILE_NAME, run.settings.netmail_dir,
                              run.settings.own_address, scope);
}

}  // namespace

void start_round_record(RunState& run) {
    run.round_record.start_round(run.platform.clock.now_local(),
                                 static_cast<std::uint32_t>(run.platform.processes.own_id()), run.round_words.remind,
                                 run.round_words.resume);
}

void exclude_answered_nodes(RunState& run) {
    for (const RoundNode& node : answers(run, RoundScope::last)) {
        if (node.answered) {
            run.exclude_list.append(node.node);
        }
    }
}

int report_replies(RunState& run) {
    const RoundScope scope = run.round_words.replies_all ? RoundScope::every : RoundScope::last;
    for (const std::string& line : replies_report(answers(run, scope))) {
        run.reporter.console(line);
    }
    return run.reporter.exit_code();
}

}  // namespace tallyrun
