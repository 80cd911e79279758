#include "walk/nodelist_line.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/byte_search.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// The characters that end a field: ',', LF, blank and 0xFF, and NUL, which
// ends the text as it ends a C string (a stray NUL byte in a nodelist line
// must not let the fields run on past it).
using FieldEnds = ByteSet<',', '\n', ' ', '\xFF', '\0'>;

// The field that runs from start to end (start <= end <= the line's
// length), its first NODELIST_FIELD_MAX characters kept.
std::string_view cut_field(std::string_view line, std::size_t start, std::size_t end) {
    return std::string_view(line.data() + start, std::min(end - start, NODELIST_FIELD_MAX));
}

// The seven fields up to the speed; flags_start: where the flags begin
// (the end of the line when they are not reached). The ends of the fields
// are found a block of bytes at a time, each block's ends as bits.
NodelistSplit split_leading_fields(std::string_view line, NodelistFields& fields, std::size_t& flags_start) {
    fields.texts.fill(std::string_view());
    flags_start = line.size();
    if (!line.empty() && line[0] == ';') {
        return NodelistSplit::complete;
    }

    std::size_t index = FIELD_KEYWORD;
    std::size_t start = 0;
    for (std::size_t block = 0; block < line.size(); block += BYTE_BLOCK) {
        const std::size_t count = std::min(line.size() - block, BYTE_BLOCK);
        for (std::uint32_t ends = FieldEnds::marks(line.data() + block, count); ends != 0;
             ends &= ends - 1) {
            const std::size_t position = block + static_cast<std::size_t>(std::countr_zero(ends));
            fields.texts[index] = cut_field(line, start, position);
            if (line[position] != ',') {
                return NodelistSplit::short_of_fields;
            }
            start = position + 1;  // over the comma
            if (index == FIELD_SPEED) {
                flags_start = start;
                return NodelistSplit::complete;
            }
            ++index;
        }
    }
    fields.texts[index] = cut_field(line, start, line.size());
    return NodelistSplit::short_of_fields;
}

// What a scan of a whole line in the buffer looks at: every byte up to the
// blank, which takes in the ends of the fields and of the line and the CR
// and Ctrl-Z that reading it drops, and the comma and 0xFF.
using EntryBytes = LowBytes<' ', ',', '\xFF'>;
// What it looks at past the fields: every byte up to the Ctrl-Z.
using LineEndBytes = LowBytes<'\x1A'>;

bool ends_line(char c) { return c == '\n' || c == '\r' || c == '\x1A'; }

// Two blocks of bytes looked at in one step: a nodelist line's fields up
// to the speed take two or three such steps.
constexpr std::size_t WIDE_BLOCK = 2 * BYTE_BLOCK;

// Bit i set for a byte of Bytes at text[i], i below count (at most WIDE_BLOCK).
template <typename Bytes>
std::uint32_t wide_marks(const char* text, std::size_t count) {
    if (count <= BYTE_BLOCK) {
        return Bytes::marks(text, count);
    }
    return Bytes::marks(text, BYTE_BLOCK) | Bytes::marks(text + BYTE_BLOCK, count - BYTE_BLOCK) << BYTE_BLOCK;
}

// Where the line that begins in text ends: the first LF, CR or Ctrl-Z from
// position on, or the size of text when there is none.
std::size_t find_line_end(std::string_view text, std::size_t position) {
    for (std::size_t block = position; block < text.size(); block += WIDE_BLOCK) {
        const std::size_t count = std::min(text.size() - block, WIDE_BLOCK);
        for (std::uint32_t ends = wide_marks<LineEndBytes>(text.data() + block, count); ends != 0;
             ends &= ends - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(ends));
            if (ends_line(text[at])) {
                return at;
            }
        }
    }
    return text.size();
}

// The first bytes of a line that most nodelist lines hold their fields up
// to the speed in, looked at in one go.
constexpr std::size_t QUICK_SPAN = 4 * BYTE_BLOCK;
static_assert(QUICK_SPAN == 64, "one bit of a 64-bit mask a byte");

// Bit i set for a byte of Bytes at text[i], i below QUICK_SPAN.
template <typename Bytes>
std::uint64_t quick_marks(const char* text) {
    std::uint64_t found = 0;
    for (std::size_t block = 0; block < QUICK_SPAN; block += BYTE_BLOCK) {
        found |= std::uint64_t{Bytes::marks(text + block, BYTE_BLOCK)} << block;
    }
    return found;
}

using Commas = ByteSet<','>;
// All that may end a field or the line but the comma, and more (the bytes
// up to the blank, the tab among them): none of them before the seventh
// comma means a line of seven whole fields.
using FieldStops = LowBytes<' ', '\xFF'>;

// The usual line, split from its first QUICK_SPAN bytes (ahead holds at
// least so many): seven commas among them, nothing before the seventh
// that may end a field (and no ';' first); the fields up to the speed, with
// start after the seventh comma. False, with fields of no meaning, for any
// other line.
bool split_usual_line(std::string_view ahead, NodelistFields& fields, std::size_t& start) {
    std::uint64_t commas = quick_marks<Commas>(ahead.data());
    std::uint64_t seventh = commas;
    for (int passed = 0; passed < FIELD_SPEED && seventh != 0; ++passed) {
        seventh &= seventh - 1;
    }
    if (seventh == 0 || ahead[0] == ';') {
        return false;
    }
    const std::uint64_t before_seventh = (seventh & (~seventh + 1)) - 1;
    if ((quick_marks<FieldStops>(ahead.data()) & before_seventh) != 0) {
        return false;
    }
    start = 0;
    for (std::size_t index = FIELD_KEYWORD; index <= FIELD_SPEED; ++index, commas &= commas - 1) {
        const auto position = static_cast<std::size_t>(std::countr_zero(commas));
        fields.texts[index] = cut_field(ahead, start, position);
        start = position + 1;
    }
    fields.texts[FIELD_FLAGS] = std::string_view();
    return true;
}

// The line at the start of ahead (the bytes the buffer holds), split, when
// it is one that read_text_line reads as a view of the buffer: its end, LF
// or CR LF, lies in ahead, it holds no other CR and no Ctrl-Z, and it is
// shorter than TEXT_LINE_MAX. consumed: its bytes with the line end. False,
// with line, fields and split of no meaning, for any other line.
bool split_buffered_line(std::string_view ahead, std::string_view& line, std::size_t& consumed,
                         NodelistFields& fields, NodelistSplit& split) {
    if (ahead.empty()) {
        return false;
    }
    // Far enough to see the end of the longest line kept whole, CR LF included.
    const std::string_view window = ahead.substr(0, TEXT_LINE_MAX + 1);
    split = NodelistSplit::complete;
    bool fields_done = ahead[0] == ';';  // a comment line has no fields
    if (fields_done) {
        fields.texts[FIELD_KEYWORD] = std::string_view();
    }
    std::size_t index = FIELD_SPEED;
    std::size_t start = 0;
    if (!fields_done && window.size() >= QUICK_SPAN && split_usual_line(window, fields, start)) {
        fields_done = true;
    } else {
        index = FIELD_KEYWORD;
    }
    std::size_t length = window.size();
    for (std::size_t block = 0; !fields_done && block < window.size(); block += WIDE_BLOCK) {
        const std::size_t count = std::min(window.size() - block, WIDE_BLOCK);
        for (std::uint32_t ends = wide_marks<EntryBytes>(window.data() + block, count); ends != 0;
             ends &= ends - 1) {
            const std::size_t position = block + static_cast<std::size_t>(std::countr_zero(ends));
            const char c = window[position];
            if (c == ',') {
                fields.texts[index] = cut_field(window, start, position);
                start = position + 1;
                if (index == FIELD_SPEED) {
                    fields_done = true;
                    break;
                }
                ++index;
            } else if (c == ' ' || c == '\0' || c == '\xFF' || ends_line(c)) {
                fields.texts[index] = cut_field(window, start, position);
                split = NodelistSplit::short_of_fields;
                fields_done = true;
                if (ends_line(c)) {
                    length = position;
                } else {
                    start = position + 1;
                }
                break;
            }
        }
    }
    if (!fields_done) {
        return false;  // no end of the fields, nor of the line, in sight
    }
    // The fields after the one that the split ended in are empty (for a
    // line of all seven, the flags).
    for (std::size_t after = index + 1; after < fields.texts.size(); ++after) {
        fields.texts[after] = std::string_view();
    }
    if (length == window.size()) {
        // The fields ended before the line: on to its end. start is where
        // the bytes not looked at yet begin (0 for a comment line).
        length = find_line_end(window, start);
    }
    if (length >= window.size() || length >= TEXT_LINE_MAX) {
        return false;  // no end in the window, or a line that is cut
    }
    std::size_t lf = length;
    if (lf + 1 < ahead.size() && ahead[lf] == '\r') {
        ++lf;  // a CR LF end
    }
    if (ahead[lf] != '\n') {
        return false;  // a lone CR or a Ctrl-Z
    }
    line = ahead.substr(0, length);
    consumed = lf + 1;
    return true;
}

}  // namespace

bool read_nodelist_entry(TextFile& file, std::string_view& line, std::string& spill, NodelistFields& fields,
                         NodelistSplit& split) {
    std::size_t consumed = 0;
    if (split_buffered_line(file.buffered(), line, consumed, fields, split)) {
        file.pass_buffered(consumed);
        return true;
    }
    if (!read_text_line(file, line, spill)) {
        return false;
    }
    split = split_nodelist_entry(line, fields);
    return true;
}

bool read_text_line(TextFile& file, std::string_view& line, std::string& spill) {
    return file.read_line_view(line, spill, TEXT_LINE_MAX);
}

NodelistSplit split_nodelist_entry(std::string_view line, NodelistFields& fields) {
    std::size_t flags_start = 0;
    return split_leading_fields(line, fields, flags_start);
}

NodelistSplit split_nodelist_line(std::string_view line, NodelistFields& fields) {
    std::size_t position = 0;
    const NodelistSplit split = split_leading_fields(line, fields, position);
    if (split != NodelistSplit::complete || position == line.size()) {
        return split;
    }

    // The flags run up to the user flags: a comma right before an upper-case
    // U starts them, and they are not part of the entry's flags. Any other
    // comma is part of the flags.
    const std::size_t start = position;
    for (position = FieldEnds::find_first(line, position); position < line.size() && line[position] == ',';
         position = FieldEnds::find_first(line, position + 1)) {
        if (position + 1 < line.size() && line[position + 1] == 'U') {
            break;
        }
    }
    fields.texts[FIELD_FLAGS] = cut_field(line, start, position);
    return NodelistSplit::complete;
}

}  // namespace tallyrun
