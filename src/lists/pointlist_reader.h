#pragma once

#include <cstddef>
#include <cstdint>

namespace tallyrun {

class Reporter;
class TextFile;
struct NodelistFormState;
struct PointEntry;
struct PointTable;

// What one read of a point record gave.
enum class ReadResult {
    end,       // the file ended first (or the slot lies outside the table)
    rejected,  // error 5 was reported; the file stands at the line after the record's first
    stored,    // a point was read; the file stands after its line
};

// Longest part of a point's name that is read before the rest is skipped.
inline constexpr std::size_t POINT_PART_MAX = 39;
// Zone of a name-form point address written without one, whatever the own
// zone is (nodelist-form lines take the own zone from their state instead).
inline constexpr std::uint16_t DEFAULT_POINT_ZONE = 2;
// Longest nodelist-form line read; a longer one is rejected at the first
// character beyond it (no real nodelist line comes near it).
inline constexpr std::size_t NODELIST_FORM_LINE_MAX = 1024;

// Reads the next point record into record `slot` of the table. A record is
// a name-form point line ("Rizad, Zive  2:512/34.5", which may run on over
// line ends, but never into a nodelist-form line) or one nodelist-form line,
// parsed with `state` (started with the own zone by the caller and kept for
// the whole file); comment lines, Boss and node lines, and blank lines
// (and comment lines among them) before a nodelist-form line are read past.
// stored also for a last line without line end. A number of an address
// above 65535 is a fault of its line, at the digit that carries it beyond.
// A rejected record is reported as error 5 with "Line number" the file's
// own number of the line that holds the fault (comment and empty lines
// counted), noted in state.rejected_line. After a rejected line the
// reader, not the reporter, moves the file on to the line after the
// record's first. A point line whose node is unknown because the Boss or
// node line of its block cannot be read ends the run (error 30, fatal)
// with that line shown: the node must not be told it has no points.
ReadResult read_point(PointTable& table, Reporter& reporter, TextFile& file, NodelistFormState& state,
                      std::size_t slot);

// read_point into an entry of the caller's, outside any table (to look for
// a point beyond a full table).
ReadResult read_point_entry(PointEntry& entry, Reporter& reporter, TextFile& file, NodelistFormState& state);

}  // namespace tallyrun
