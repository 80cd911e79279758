#pragma once

// What a nodelist walk takes: the context it reads, keeps and writes
// through.

#include <vector>

#include "common/ftn_address.h"
#include "walk/run_counters.h"

namespace tallyrun {

struct AddressList;
class FileReader;
class MessageWriter;
class Reporter;
struct ExcludeList;
struct IncludeNets;
struct RecentList;
struct Settings;
class RoundRecorder;
class WalkLedger;
class SegmentPass;

// What a nodelist walk reads, keeps and writes through: the settings and
// the three address lists it asks, the reporter of its lines and errors,
// the counters it keeps for the summary, the writer of its messages and the
// files it reads (the nodelist segment, the nodes' point segment files),
// and where a dry run has the walk note what each node got (none in a
// real run). All are the caller's and must outlive the walk.
struct WalkContext {
    const Settings& settings;
    const ExcludeList& exclude_list;
    const RecentList& recent_list;
    const IncludeNets& include_nets;
    Reporter& reporter;
    RunCounters& counters;
    MessageWriter& writer;
    FileReader& files;
    WalkLedger* ledger = nullptr;
    // Where each published message gets its line of the round (none in
    // the tests of the walks that do not look at it).
    RoundRecorder* round_record = nullptr;
    // --resume: the nodes that the stopped run mailed, passed over as the
    // excluded are.
    const AddressList* mailed_before = nullptr;
    // A walk that only plans: each node it would mail is noted here, in
    // order, and nothing is written, reported or recorded (the netmail
    // directory is not even listed).
    std::vector<NodeAddress>* planned = nullptr;
    // --remind: the nodes that the round being reminded mailed, sorted; no
    // other node gets a message. None: every node may.
    const std::vector<NodeAddress>* round_nodes = nullptr;
    // Segment-file mode: where the pass before the walk leaves the walk the
    // listing and the files it read (none: each lists and reads its own).
    SegmentPass* segment_pass = nullptr;
};

}  // namespace tallyrun
