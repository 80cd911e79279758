#pragma once

// What the two nodelist walks take and give: the context they read, keep
// and write through, the counters they keep for the summary, and the walks
// themselves.

#include <string>
#include <vector>

#include "common/ftn_address.h"

namespace tallyrun {

struct AddressList;
class FileReader;
class MessageWriter;
class Reporter;
struct ExcludeList;
struct IncludeNets;
struct PointTable;
struct RecentList;
struct Settings;
class RoundRecorder;
class WalkLedger;
class SegmentPass;

// The counters the walks keep and the summary prints. They are plain ints:
// a large region has more nodelist lines than a 16-bit count holds.
struct RunCounters {
    int nodes_read = 0;
    int points_handled = 0;
    int no_points_sent = 0;
    // Number of the message file chosen or tried last; -1 before the first.
    int message_number = -1;
    // The messages the walk has written: how many, and the numbers of the
    // first and the last (numbers only grow in a walk), so that a run that
    // ends with an error after some of them can say which.
    int messages_written = 0;
    int first_message_written = 0;
    int last_message_written = 0;
};

// The line a run that ends with an error after some messages shows before
// "Processing aborted.": which messages it wrote. "" when it wrote none.
std::string written_messages_note(const RunCounters& counters);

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
    // Segment-file mode: where the pass before the walk leaves the walk the
    // listing and the files it read (none: each lists and reads its own).
    SegmentPass* segment_pass = nullptr;
};

// Pointlist mode: every node with points in the first point_count entries
// of the sorted table gets its points message, nodes of included nets
// without points the no-points message. Returns the number of nodes for
// which at least one point was found.
int walk_point_table(const WalkContext& walk, const PointTable& table, const std::string& nodelist_path,
                     int point_count);

// Segment-file mode: every selected node gets a message quoting its own
// point segment file, or the no-points message when no file of its name is
// there. Returns the number of nodes whose file was found and read. Error
// 14 (fatal), before the node's message, when the pattern's directory is
// there but cannot be listed, or a node's file is there but cannot be read
// to its end (also when it is no regular file).
int walk_segment_files(const WalkContext& walk, const std::string& nodelist_path);

// The pass before the walk that makes a run all or nothing: every error
// that the inputs can cause ends the run here, before its first message,
// instead of after the messages of the lines before it (which a rerun
// would send again). It reads the nodelist segment to its end through the
// same cursor as the walk (every line split and its number checked), and
// in segment-file mode opens and reads to its end every point segment
// file that the walk will quote, selected as the walk selects them. Error
// 14 (fatal) also for a segment that holds no node line at all: it would
// mail nothing and end as if all were well. Writes nothing, keeps no
// counter and notes nothing in the ledger; what it reads is read again by
// the walk, so memory stays that of one line.
void check_walk_inputs(const WalkContext& walk, const std::string& nodelist_path);

// The segment-file half of check_walk_inputs(): the walk's selection of
// the segment's nodes, each node's file read to its end. Returns the
// entries read (NodeCursor::entries_read).
int check_segment_file_inputs(const WalkContext& walk, const std::string& nodelist_path);

}  // namespace tallyrun
