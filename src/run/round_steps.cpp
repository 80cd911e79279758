/*
 * Connects a run with the record of its rounds and the answers found in netmail. A reminder
 * depends on order: answered nodes are excluded before the walk, and the count of round nodes met
 * is checked after it. RunState carries what passes between these steps.
 */
#include "run/round_steps.h"

#include <string>
#include <vector>

#include "common/format.h"
#include "run/round_answers.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

RoundAnswers answers(RunState& run, RoundScope scope) {
    const MachineZone zone;
    return find_round_answers(run.platform.files, run.reporter, ROUND_FILE_NAME, run.settings.netmail_dir,
                              run.settings.own_address, scope, zone);
}

}  // namespace

void start_round_record(RunState& run) {
    run.round_record.start_round(run.platform.clock.now_local(),
                                 static_cast<std::uint32_t>(run.platform.processes.own_id()), run.round_words.remind,
                                 run.round_words.resume);
}

void exclude_answered_nodes(RunState& run) {
    run.round_nodes.clear();
    for (const RoundNode& node : answers(run, RoundScope::last)) {
        // Answered nodes are kept here too, so the number in check_reminder_met_round's error
        // covers the whole round.
        run.round_nodes.push_back(node.node);  // sorted, as the answers come
        if (node.answered) {
            // Appending can leave the exclusion list out of order; report_lists sorts it before
            // the walk.
            run.exclude_list.append(node.node);
        }
    }
}

void check_reminder_met_round(RunState& run) {
    if (run.round_words.remind && run.counters.round_nodes_met == 0) {
        run.reporter.fatal(ERROR_NO_ROUND_RECORDED,
                           format("None of the %d nodes of the last round in %s is among the nodes this run selects "
                                  "(a record of another net, or of other settings); nobody was reminded. Remind "
                                  "with the settings of the round's mailing.",
                                  static_cast<int>(run.round_nodes.size()), ROUND_FILE_NAME));
    }
}

// The search uses the netmail directory and own address, so run_steps calls complete_settings
// first.
int report_replies(RunState& run) {
    const RoundScope scope = run.round_words.replies_all ? RoundScope::every : RoundScope::last;
    write_replies_report(answers(run, scope), [&](std::string_view line) { run.reporter.console(line); });
    return run.reporter.exit_code();
}

}  // namespace tallyrun
