#pragma once

namespace tallyrun {

class FileReader;
class MessageWriter;
class Reporter;
struct ExcludeList;
struct IncludeNets;
struct RecentList;
struct RunCounters;
struct Settings;
class WalkLedger;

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
};

}  // namespace tallyrun
