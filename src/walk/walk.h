#pragma once

// What the two nodelist walks take and give: the context they read, keep
// and write through, the counters they keep for the summary, and the walks
// themselves.

#include <string>

namespace tallyrun {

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

// The counters the walks keep and the summary prints. They are plain ints:
// a large region has more nodelist lines than a 16-bit count holds.
struct RunCounters {
    int nodes_read = 0;
    int points_handled = 0;
    int no_points_sent = 0;
    // Number of the message file chosen or tried last; -1 before the first.
    int message_number = -1;
};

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

}  // namespace tallyrun
