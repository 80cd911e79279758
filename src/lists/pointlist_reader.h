#pragma once

#include <cstddef>
#include <cstdint>

namespace tallyrun {

class Reporter;
class TextFile;
struct PointEntry;
struct PointTable;

inline constexpr int READ_END = -1;
inline constexpr int READ_REJECTED = 0;
inline constexpr int READ_STORED = 1;

// Longest part of a point's name that is read before the rest is skipped.
inline constexpr std::size_t POINT_PART_MAX = 39;
// Zone of a point address written without one, whatever the own zone is.
inline constexpr std::uint16_t DEFAULT_POINT_ZONE = 2;

// Reads one point line into record `slot` of the table: READ_STORED (also
// for a last line without line end), READ_REJECTED after error 5 was
// reported (file at the line after the record's first), READ_END when the
// file ended first or slot lies outside the table.
int read_point(PointTable& table, Reporter& reporter, TextFile& file, std::size_t slot);

// read_point into an entry of the caller's, outside any table (to look for
// a point beyond a full table). A rejected line is reported with "Line
// number" ordinal, the number of the point being read.
int read_point_entry(PointEntry& entry, Reporter& reporter, TextFile& file, int ordinal);

}  // namespace tallyrun
