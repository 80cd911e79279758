#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tallyrun {

class TextFile;

inline constexpr std::size_t NODELIST_FIELD_MAX = 29;
// The width of a nodelist line: the characters of a line that are read.
inline constexpr std::size_t TEXT_LINE_MAX = 254;

enum NodelistField {
    FIELD_KEYWORD = 0,
    FIELD_NUMBER = 1,
    FIELD_SYSTEM = 2,
    FIELD_LOCATION = 3,
    FIELD_SYSOP = 4,
    FIELD_PHONE = 5,
    FIELD_SPEED = 6,
    FIELD_FLAGS = 7,
};

// The eight leading texts of a nodelist entry, each at most
// NODELIST_FIELD_MAX characters. They are views into the line that was
// split, so a split costs no copy; they are valid while that line is
// (for the walks: until the next line is read into it).
struct NodelistFields {
    std::array<std::string_view, 8> texts;
};

// Reads one whole line of a text file, without its LF, and keeps its first
// TEXT_LINE_MAX characters (the LF counted); the rest of a longer line
// (long flags, which the walks never look at) is passed over. The line is a
// view, valid until the next read, into the file's buffer or into spill.
// False at the end of the file.
bool read_text_line(TextFile& file, std::string_view& line, std::string& spill);

// How a line split: complete for a comment line or a line with seven
// comma-terminated fields; short_of_fields when the line ended (LF, blank,
// 0xFF, NUL or its end) before the seventh comma (the fields read so far
// stay).
enum class NodelistSplit { complete, short_of_fields };

// Splits the line into its fields. Longer fields are cut to
// NODELIST_FIELD_MAX.
NodelistSplit split_nodelist_line(std::string_view line, NodelistFields& fields);

// The same split without the flags, which stay empty: for the walks, which
// never look at them (they are the longest part of most lines, and every
// line of a segment is split).
NodelistSplit split_nodelist_entry(std::string_view line, NodelistFields& fields);

// Reads the next line as read_text_line does and splits it as
// split_nodelist_entry does, with the same line, fields and answer in split.
// Where the line lies whole in the file's buffer, ends in LF or CR LF, holds
// no other CR and no Ctrl-Z and is kept whole (most lines of a nodelist),
// one scan of its bytes finds the ends of its fields and its own end
// together. False at the end of the file.
bool read_nodelist_entry(TextFile& file, std::string_view& line, std::string& spill, NodelistFields& fields,
                         NodelistSplit& split);

}  // namespace tallyrun
