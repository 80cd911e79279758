#pragma once

// The check of the lists that a dry run prints after its summary: which
// entries of the coordinator's lists no message of the walk carried, and
// why.

#include <string>
#include <vector>

#include "walk/walk_ledger.h"

namespace tallyrun {

class FileReader;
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
// for: why (no node of that number in the nodelist segment, or what the
// walk passed the node over for) filled to 40 characters, the node
// ("(zone:net/node)", or "(node N)" when the segment has none) filled to
// 17, then the file as found. A heading, the lines in the order of the
// file names and a line with their count; nothing to report: one line
// saying so.
std::vector<std::string> check_segment_files(FileReader& files, const std::string& pattern,
                                             const WalkLedger& ledger);

}  // namespace tallyrun
