#pragma once

#include <vector>

#include "common/reporter.h"
#include "config/options.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "lists/point_table.h"
#include "message/message_writer.h"
#include "message/round_record.h"
#include "message/serial_store.h"
#include "platform/platform.h"
#include "run/round_words.h"
#include "walk/run_counters.h"
#include "walk/segment_pass.h"
#include "walk/walk_context.h"
#include "walk/walk_ledger.h"

namespace tallyrun {

// Everything one run holds, from the settings to the counters. The run
// owns it and hands each part of the system the records it needs; each
// test of the run builds its own.
struct RunState {
    explicit RunState(Platform& services) : platform(services), reporter(services.console, services.clock) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // What the option words of this run change, for the option language.
    OptionTarget option_target() {
        return {settings, exclude_list,   recent_list,    include_nets,
                option_state, reporter, platform.clock, platform.files, &segment_pass.recent_listing};
    }

    // What the nodelist walk of this run reads, keeps and writes through.
    WalkContext walk_context() {
        return {settings,
                exclude_list,
                recent_list,
                include_nets,
                reporter,
                counters,
                writer,
                platform.files,
                dry_run ? &ledger : nullptr,
                &round_record,
                round_words.resume ? &mailed_before : nullptr,
                nullptr,
                round_words.remind ? &round_nodes : nullptr,
                &segment_pass};
    }

    Platform& platform;
    // A dry run: the platform's file system writes nothing, and the walk
    // notes in the ledger what each node got, for the check of the lists.
    bool dry_run = false;
    WalkLedger ledger;
    Settings settings;
    ExcludeList exclude_list;
    RecentList recent_list;
    IncludeNets include_nets;
    OptionState option_state;
    RunCounters counters;
    Reporter reporter;

    MessageTexts texts;

    PointTable point_table;
    int points_read = 0;
    // The file's own numbers of the pointlist lines skipped ("Error in
    // number."), for the check of a dry run.
    std::vector<int> skipped_point_lines;

    // The MSGID serials of this run, kept apart from other runs' in the
    // netmail directory (SerialStore::keep_in, once the settings are
    // complete).
    SerialStore serials{platform.files, platform.processes, reporter};
    MessageWriter writer{reporter, platform.clock, platform.files, platform.processes,
                         settings, texts,          &serials,       &platform.stop};

    // --replies, --remind: the steps after a mailing. Every message the
    // run publishes gets its line in the record of the rounds.
    RoundWords round_words;
    RoundRecorder round_record{platform.files, reporter};
    // --remind: the nodes the round mailed, sorted; the walk mails no other.
    std::vector<NodeAddress> round_nodes;
    // --resume: the nodes the stopped run mailed, and when it started.
    AddressList mailed_before;
    LocalTime resumed_run_time;
    // Segment-file mode: the listing and the files the pass before the
    // walk read, for the walk.
    SegmentPass segment_pass;
};

}  // namespace tallyrun
