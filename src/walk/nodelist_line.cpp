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

}  // namespace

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
