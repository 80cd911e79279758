#pragma once

// The check of the lists that a dry run prints after its summary: which
// entries of the coordinator's lists no message of the walk carried, and
// why.

#include <cstdint>
#include <string>
#include <vector>

#include "walk/walk_ledger.h"

namespace tallyrun {

class FileReader;
struct IncludeNets;
struct PointTable;

// Pointlist mode: one line for each node of the first points_read points
// of the sorted table whose points no message carried, in address order:
// why (not in the nodelist segment at all, or what the walk passed it over
// for) filled with blanks to 40 characters, "(zone:net/node)" filled to 17,
// then "%3d points."; a heading before them and a line with their total
// against the points read after them. Nothing to report: one line saying
// so. Each line ends with "\n".
std::vector<std::string> check_point_table(const PointTable& table, int points_read, const WalkLedger& ledger);

// Segment-file mode: one line for each file that matches the pattern (as
// the recent scan finds them: regular files, hidden ones left out) and has
// a node number in its run of '?', but whose node no message quoted a file
// for: why, filled to 40 characters, the node filled to 17, then the file
// as found. The node is the one the walk would have mailed the file to: a
// node of that number in the query zone and an included net, the one that
// went furthest through the walk, with what the walk passed it over for.
// Only when there is none, "(node N)": with "Net not included (i)" or
// "Outside the query zone (z)" when the segment has such a node elsewhere,
// else "Not in the nodelist segment". A heading, the lines in the order of
// the file names and a line with their count; nothing to report: one line
// saying so.
std::vector<std::string> check_segment_files(FileReader& files, const std::string& pattern, const WalkLedger& ledger,
                                             std::uint16_t query_zone, const IncludeNets& include_nets);

}  // namespace tallyrun
