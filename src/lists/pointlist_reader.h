#pragma once

#include <cstddef>
#include <cstdint>

namespace tallyrun {

class TextFile;
struct RunState;

inline constexpr int READ_END = -1;
inline constexpr int READ_REJECTED = 0;
inline constexpr int READ_STORED = 1;

// Longest part of a point's name that is read before the rest is skipped.
inline constexpr std::size_t POINT_PART_MAX = 39;
// Zone of a point address written without one, whatever the own zone is.
inline constexpr std::uint16_t DEFAULT_POINT_ZONE = 2;

// Reads one point line of the pointlist into record `slot` of
// run.point_table (slot < the table's capacity; a slot outside it answers
// READ_END without reading). READ_STORED: the record and index[slot] are
// filled and the file stands after the line, also when the last line ends
// at the end of the file without a line end. READ_REJECTED: the address
// was malformed, error 5 is reported (non-fatal, "Line number" slot + 1)
// and the file stands at the start of the line after the one where the
// record began. READ_END: the file ended before a complete address.
int read_point(RunState& run, TextFile& file, std::size_t slot);

}  // namespace tallyrun
