#pragma once

// What the two nodelist walks share: reading the nodelist segment entry by
// entry with the filters that come before any address decision, the start
// of a walk, the report line of a message, and the point line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "netmail/nodelist_line.h"
#include "netmail/walk_context.h"
#include "netmail/walk_ledger.h"

namespace tallyrun {

class TextFile;

// One nodelist entry that is neither a comment nor a POINT line.
struct NodeLine {
    NodelistFields fields;
    std::string sysop_name;    // the sysop field with every '_' as a blank
    std::uint16_t number = 0;  // the number field; the previous line's when empty
    bool zone_line = false;    // keyword ZONE
    bool net_line = false;     // keyword ZONE, REGION or HOST: the line stands for node 0
    bool hub_line = false;     // keyword HUB
    // Set for a DOWN or HOLD line that the settings leave out: it stands
    // for no node of the walk, and changes neither zone nor net.
    std::optional<NodeOutcome> left_out;
};

// The nodelist segment read the way both walks read it.
class NodelistReader {
public:
    // Opens the segment (found whatever its letter case); error 12 (fatal)
    // when it is missing, no regular file or cannot be opened.
    NodelistReader(const WalkContext& walk, const std::string& path);
    ~NodelistReader();
    NodelistReader(const NodelistReader&) = delete;
    NodelistReader& operator=(const NodelistReader&) = delete;

    // The next entry that is no comment and no POINT line, counting
    // every line but comments in the walk's nodes_read. False at the end
    // of the segment. Error 14 (fatal) for a line that does not split and
    // for a read that fails.
    bool next(NodeLine& line);

private:
    WalkContext walk_;
    std::unique_ptr<TextFile> file_;
    std::string text_;
    std::uint16_t number_ = 0;
};

// Clears nodes_read and points_handled and takes the first free message
// number into the counters' message_number, from the writer's one listing
// of the netmail directory for the walk (MessageWriter::start_walk);
// error 10 (fatal) below 1.
void start_walk_counters(const WalkContext& walk);

// Whether the exclusion list (first) or the recent list holds the node.
std::optional<NodeOutcome> listed_out(const WalkContext& walk, const NodeAddress& node);

// The report line of a message up to its count part: "%3d.MSG to:  %s"
// filled with blanks to 40 characters, then "(%u:%u/%u)" filled to 17.
// A part longer than its width is kept whole. append_report_line() adds it
// to out, for a walk that keeps one text for all its lines.
std::string compose_report_line(int message_number, std::string_view sysop_name, std::uint16_t zone,
                                std::uint16_t net, std::uint16_t node);
void append_report_line(std::string& out, int message_number, std::string_view sysop_name, std::uint16_t zone,
                        std::uint16_t net, std::uint16_t node);

// One point of a points message: the name (underscores as blanks) filled
// with blanks to 45 characters, then "%u:%u/%u.%u" and CR LF.
std::string compose_point_line(std::string_view name, std::uint16_t zone, std::uint16_t net,
                               std::uint16_t node, std::uint16_t point);
void append_point_line(std::string& out, std::string_view name, std::uint16_t zone, std::uint16_t net,
                       std::uint16_t node, std::uint16_t point);

}  // namespace tallyrun
