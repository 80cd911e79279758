#include "run/run_sequence.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_codes.h"
#include "common/fatal_error.h"
#include "common/format.h"
#include "common/version.h"
#include "config/config_file.h"
#include "config/options.h"
#include "lists/list_files.h"
#include "message/serial_floor.h"
#include "platform/dos_file_name.h"
#include "platform/dry_run_file_system.h"
#include "run/dry_run.h"
#include "run/help_text.h"
#include "run/long_options.h"
#include "run/nodelist_age_check.h"
#include "run/point_loading.h"
#include "run/rerun_steps.h"
#include "run/round_steps.h"
#include "run/run_reports.h"
#include "run/run_setup.h"
#include "run/run_state.h"
#include "walk/list_check.h"
#include "walk/point_table_walk.h"
#include "walk/segment_file_walk.h"
#include "walk/walk_check.h"
#include "walk/walk_message.h"

namespace tallyrun {
namespace {

// The last line of an option error: where the option language is told.
constexpr const char* OPTION_HELP_POINTER = "see tallyrun --help\n";

// Sorts and shows the two address lists. Entries given without zone or
// net are completed first: those that --remind adds come whole.
void report_lists(RunState& run) {
    // The net whose zone and net complete the entries of each list.
    const NodeAddress& own = run.settings.own_address.node_address;
    const NodeAddress exclude_net{own.zone, own.net, 0};
    const NodeAddress recent_net{own.zone, run.include_nets.slots[0], 0};
    run.exclude_list.complete(exclude_net);
    run.recent_list.complete(recent_net);
    if (run.exclude_list.count() > 1) {
        run.reporter.report_line("Sorting excludes...\n", LEVEL_PROGRESS);
        run.exclude_list.sort();
    }
    if (run.exclude_list.count() > 0) {
        report_address_list(run.reporter, run.exclude_list, "Excluded from mailing list are:", exclude_net);
    }
    if (run.recent_list.count() > 1) {
        run.reporter.report_line("Sorting nodes with a recent list...\n", LEVEL_PROGRESS);
        run.recent_list.sort();
    }
    if (run.recent_list.count() > 0) {
        report_address_list(run.reporter, run.recent_list, "Recent list found (not mailed) for:", recent_net);
    }
}

int run_nodelist_walk(RunState& run, const std::string& nodelist_path, int points_read) {
    // All or nothing: what the inputs can stop the run for stops it here,
    // before the first message.
    check_walk_inputs(run.walk_context(), nodelist_path);
    warn_of_recent_mailing(run, nodelist_path);
    // From here an error can only be one that writing meets (a full disk),
    // and the messages before it stay: the operator is told which.
    if (!run.dry_run) {
        run.reporter.set_fatal_note([&counters = run.counters] { return written_messages_note(counters); });
    }
    if (run.settings.pointlist_mode) {
        return walk_point_table(run.walk_context(), run.point_table, nodelist_path, points_read);
    }
    return walk_segment_files(run.walk_context(), nodelist_path);
}

// What a dry run adds to the summary: the entries of the lists that no
// message carried, and why.
void report_list_check(RunState& run) {
    const std::vector<std::string> lines =
        run.settings.pointlist_mode ? check_point_table(run.point_table, run.points_read, run.ledger)
                                    : check_segment_files(run.platform.files, run.settings.recent_spec, run.ledger,
                                                          run.settings.query_zone, run.include_nets);
    for (const std::string& line : lines) {
        run.reporter.report_line(line, LEVEL_PROGRESS);
    }
    // A subject left unset goes out empty in every message of its kind.
    if (run.settings.subject.empty()) {
        run.reporter.report_line("Warning: the subject of the points messages is empty: give it with r=subject.\n",
                                 LEVEL_ERROR);
    }
    if (run.settings.no_points_subject.empty()) {
        run.reporter.report_line(
            "Warning: the subject of the no-points messages is empty: give it with -r=subject.\n", LEVEL_ERROR);
    }
    // The points of skipped lines are in no message, and in no count of
    // the check above: each line is named.
    const std::vector<int>& skipped = run.skipped_point_lines;
    if (run.settings.pointlist_mode && !skipped.empty()) {
        run.reporter.report_line("Pointlist lines skipped, their points in no message:\n", LEVEL_PROGRESS);
        for (int line : skipped) {
            run.reporter.report_line(format("%-40s%-17s%s\n", "Error in number. (skipped)",
                                            format("(line %d)", line).c_str(), run.settings.pointlist_name.c_str()),
                                     LEVEL_PROGRESS);
        }
        run.reporter.report_line(format("%d pointlist line%s skipped.\n", static_cast<int>(skipped.size()),
                                        skipped.size() == 1 ? "" : "s"),
                                 LEVEL_PROGRESS);
    }
}

// The steps before the settings are read: the banner, the refusal of a
// misspelt long option, the mailer's settings and a request for help. The
// exit code when the run ends there.
std::optional<int> start_run(RunState& run, const LongOptionWords& long_options, int argc, const char* const* argv) {
    Reporter& reporter = run.reporter;
    reporter.console(format("\nTallyrun %s, Pointlist verify mail sender\n", VERSION_TEXT));
    // A misspelt long option is refused before anything is read: read as
    // option words, "-dryrun" would mail for real.
    if (!long_options.refusal.empty()) {
        reporter.console("\n" + long_options.refusal);
        return EXIT_ARGUMENT_REJECTED;
    }
    import_from_environment(run);
    // Asking for help must never mail the net: it ends here, before the
    // settings are read and before the log is opened.
    if (long_options.alone == LongOption::help) {
        reporter.console(help_text());
        return 0;
    }
    switch (help_request(argc, argv)) {
        case HelpRequest::usage: reporter.print_usage(); return 0;
        case HelpRequest::full_help: reporter.console(help_text()); return 0;
        case HelpRequest::none: break;
    }
    return std::nullopt;
}

// The option words of the configuration file, then those of the command
// line. The exit code when either holds one that is refused (or the file
// cannot be read).
std::optional<int> read_options(RunState& run, int argc, const char* const* argv) {
    Reporter& reporter = run.reporter;
    const ConfigFileResult config = read_config_file(run.option_target());
    switch (config.status) {
        case ConfigFileResult::read: break;
        case ConfigFileResult::rejected:
            reporter.console(
                format("Error reading config file line %d!\nUnknown option or illegal character "
                       "'%c'\n%s",
                       config.line_number, config.offending, OPTION_HELP_POINTER));
            return EXIT_CONFIG_LINE_REJECTED;
        case ConfigFileResult::unreadable:
            // Named as the user knows it, whatever its letter case on disk.
            reporter.console(format("Error reading config file line %d!\n%s cannot be read%s%s.\n", config.line_number,
                                    CONFIG_FILE_NAME, config.reason.empty() ? "" : ": ", config.reason.c_str()));
            return EXIT_CONFIG_LINE_REJECTED;
        case ConfigFileResult::cr_line_ends:
            reporter.console(format("Error reading config file line %d!\n%s", config.line_number,
                                    cr_line_ends_text(CONFIG_FILE_NAME).c_str()));
            return EXIT_CONFIG_LINE_REJECTED;
    }
    if (argc > 1) {
        if (char offending = apply_arguments(run.option_target(), argc, argv)) {
            reporter.console(format("\nUnknown option or illegal character '%c'\n%s", offending, OPTION_HELP_POINTER));
            return EXIT_ARGUMENT_REJECTED;
        }
    }
    return std::nullopt;
}

// What a mailing reads and settles before the walk: the log, the settings
// completed, the body texts, the point table, the age of the nodelist
// segment, the address lists and the record of the round.
void prepare_mailing(RunState& run) {
    open_log(run);
    complete_settings(run);
    check_netmail_directory(run);
    run.serials.keep_in(run.settings.netmail_dir);
    run.texts.points_body = read_body_text(run, run.settings.points_body_file, ERROR_BODY_FILE_MISSING);
    run.texts.no_points_body = read_body_text(run, run.settings.no_points_body_file, ERROR_NO_POINTS_FILE_MISSING);
    if (run.settings.pointlist_mode) {
        run.segment_pass.recent_listing.clear();  // no walk looks there
        load_point_table(run);
    }
    check_nodelist_age(run);
    run.reporter.report_line(format("Reading nodelist: %s\n", run.settings.nodelist_name.c_str()), LEVEL_PROGRESS);
    if (run.round_words.remind) {
        exclude_answered_nodes(run);
    }
    report_lists(run);
    if (run.round_words.resume) {
        take_over_stopped_run(run);
    }
    // Above every serial that earlier runs of the own address are known
    // to have used, whatever the store says.
    run.serials.set_floor(
        find_serial_floor(run.platform.files, ROUND_FILE_NAME, run.settings.netmail_dir, run.settings.own_address));
    start_round_record(run);
}

// The walk, up to its messages on the disk. Returns the walk's result.
int mail_nodes(RunState& run) {
    // From the first message on, a run asked to stop (SIGTERM, SIGINT,
    // SIGHUP) ends itself between two messages, with every message named
    // reported and on the disk; before it, nothing is written that a
    // stopped run could leave half done, and Ctrl-C at the operator's
    // question ends the program at once.
    run.platform.stop.catch_signals();
    int with_points = run_nodelist_walk(run, run.settings.nodelist_name, run.points_read);
    check_reminder_met_round(run);
    if (run.round_words.resume) {
        report_resume_end(run);
    }
    // The lines of the walk are out while the disk takes its messages.
    run.reporter.flush();
    // The run is not over before its messages are on the disk: a power
    // failure after it has ended must find none of them empty. A disk that
    // cannot take them is a message that cannot be written.
    if (!run.writer.sync_messages()) {
        run.reporter.fatal_message_write(run.settings.netmail_dir, 0);
    }
    run.serials.finish();
    return with_points;
}

// The summary from the counters the walk left; with_points is the walk's
// result.
void report_summary(RunState& run, int with_points) {
    Reporter& reporter = run.reporter;
    reporter.report_line(format("%d Nodes read, %d of them have points.\n", run.counters.nodes_read, with_points),
                         LEVEL_PROGRESS);
    if (run.counters.no_points_sent != 0) {
        report_no_points_summary(reporter, run.counters.no_points_sent, run.settings.query_zone, run.include_nets);
    }
    reporter.report_line(format("%d Points handled.\n", run.counters.points_handled), LEVEL_PROGRESS);
    if (run.dry_run) {
        report_list_check(run);
    }
    reporter.console("Ready...\n\n");
}

// The end of a mailing: the point table released, the log's last lines
// written and the log closed. Returns the exit code.
int end_run(RunState& run) {
    Reporter& reporter = run.reporter;
    if (run.settings.pointlist_mode) {
        release_point_table(run.point_table);
    }
    if (reporter.log_is_open()) {
        reporter.log_stamp(LEVEL_PROGRESS);
        reporter.write_log("Tallyrun completed.\n");
        reporter.log_exit_code(reporter.exit_code());
        reporter.close_log();
    }
    return reporter.exit_code();
}

int run_steps(RunState& run, const LongOptionWords& long_options, int argc, const char* const* argv) {
    if (const std::optional<int> ended = start_run(run, long_options, argc, argv)) {
        return *ended;
    }
    if (const std::optional<int> refused = read_options(run, argc, argv)) {
        return *refused;
    }
    if (run.round_words.replies) {
        complete_settings(run);
        return report_replies(run);
    }
    prepare_mailing(run);
    const int with_points = mail_nodes(run);
    report_summary(run, with_points);
    return end_run(run);
}

// The run on the platform given, its arguments without the long options.
int run_on(Platform& platform, const LongOptionWords& long_options, const std::vector<const char*>& arguments) {
    const int argc = static_cast<int>(arguments.size());
    const char* const* argv = arguments.data();
    RunState run(platform);
    run.dry_run = long_options.dry_run;
    run.round_words = long_options.round;
    try {
        return run_steps(run, long_options, argc, argv);
    } catch (const FatalError& error) {
        // The messages written before the error stay and will be sent, so
        // they go to the disk as well (error 10 after some messages).
        run.writer.sync_messages();
        return error.code;
    }
}

}  // namespace

int run_tallyrun(Platform& platform, int argc, const char* const* argv) {
    std::vector<const char*> arguments(argv, argv + argc);
    const LongOptionWords long_options = take_long_options(arguments);
    if (long_options.alone == LongOption::version) {
        platform.console.write(format("Tallyrun %s\n", VERSION_TEXT));
        platform.console.flush();
        return 0;
    }
    const bool dry_run = long_options.dry_run;
    if (!dry_run && !long_options.round.replies) {
        const int exit_code = run_on(platform, long_options, arguments);
        platform.console.flush();
        return exit_code;
    }
    // One seam keeps the dry run from writing: everything the run would
    // make, change or remove (messages, their temporaries, the log, the
    // MSGID serial state) goes to a file system that only pretends to, so
    // that every step, check and report line stays that of a real run.
    DryRunFileSystem files(platform.files);
    Platform dry{platform.console,     platform.keyboard, platform.clock, platform.tone,
                 platform.environment, platform.memory,   files,          platform.processes,
                 platform.stop};
    // The report of the answers writes nothing either; it reads the
    // messages without touching them.
    const int exit_code = run_on(dry, long_options, arguments);
    if (dry_run) {
        platform.console.write(DRY_RUN_LAST_LINE);
    }
    platform.console.flush();
    return exit_code;
}

}  // namespace tallyrun
