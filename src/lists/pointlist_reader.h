#pragma once

#include <cstddef>

namespace tallyrun {

class TextFile;
struct RunState;

inline constexpr int READ_END = -1;
inline constexpr int READ_REJECTED = 0;
inline constexpr int READ_STORED = 1;

// Reads one point line into the table slot: READ_END when the pointlist
// has ended, READ_REJECTED after a malformed line (reported, the file at the
// next line), READ_STORED when the slot was filled.
int read_point(RunState& run, TextFile& file, std::size_t slot);

}  // namespace tallyrun
