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

// What a nodelist walk reads, keeps and writes through: the settings and
// the three address lists it asks, the reporter of its lines and errors,
// the counters it keeps for the summary, the writer of its messages and the
// files it reads (the nodelist segment, the nodes' point segment files).
// All are the caller's and must outlive the walk.
struct WalkContext {
    const Settings& settings;
    const ExcludeList& exclude_list;
    const RecentList& recent_list;
    const IncludeNets& include_nets;
    Reporter& reporter;
    RunCounters& counters;
    MessageWriter& writer;
    FileReader& files;
};

}  // namespace tallyrun
