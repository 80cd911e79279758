#include "walk/nodelist_line.h"

#include <algorithm>
#include <array>

#include "platform/text_file.h"

namespace tallyrun {
namespace {

// The characters that end a field: ',', LF, blank and 0xFF, and NUL, which
// ends the text as it ends a C string (a stray NUL byte in a nodelist line
// must not let the fields run on past it). Looked up in one step, as every
// character of every line is.
constexpr std::array<bool, 256> FIELD_ENDS = [] {
    std::array<bool, 256> ends{};
    for (unsigned char c : {',', '\n', ' ', '\xFF', '\0'}) {
        ends[c] = true;
    }
    return ends;
}();

// The position of the first character from position on that ends a field,
// or the end of the line.
std::size_t field_end(std::string_view line, std::size_t position) {
    while (position < line.size() && !FIELD_ENDS[static_cast<unsigned char>(line[position])]) {
        ++position;
    }
    return position;
}

// The same for a line followed by a NUL byte (a std::string's text), which
// ends the field there as the end of the line would: no test of the
// position against the length for every character.
std::size_t terminated_field_end(std::string_view line, std::size_t position) {
    const char* text = line.data();
    while (!FIELD_ENDS[static_cast<unsigned char>(text[position])]) {
        ++position;
    }
    return position;
}

// The field that runs from start to end (start <= end <= the line's
// length), its first NODELIST_FIELD_MAX characters kept.
std::string_view cut_field(std::string_view line, std::size_t start, std::size_t end) {
    return std::string_view(line.data() + start, std::min(end - start, NODELIST_FIELD_MAX));
}

// The seven fields up to the speed; flags_start: where the flags begin
// (the end of the line when they are not reached). TERMINATED: a NUL byte
// follows the line.
template <bool TERMINATED>
NodelistSplit split_leading_fields(std::string_view line, NodelistFields& fields, std::size_t& flags_start) {
    fields.texts.fill(std::string_view());
    flags_start = line.size();
    if (!line.empty() && line[0] == ';') {
        return NodelistSplit::complete;
    }

    std::size_t position = 0;
    for (std::size_t index = FIELD_KEYWORD; index <= FIELD_SPEED; ++index) {
        const std::size_t start = position;
        position = TERMINATED ? terminated_field_end(line, position) : field_end(line, position);
        fields.texts[index] = cut_field(line, start, position);
        if (position == line.size() || line[position] != ',') {
            return NodelistSplit::short_of_fields;
        }
        ++position;  // over the comma
    }
    flags_start = position;
    return NodelistSplit::complete;
}

}  // namespace

bool read_text_line(TextFile& file, std::string& line) { return file.read_line(line, TEXT_LINE_MAX); }

NodelistSplit split_nodelist_entry(const std::string& line, NodelistFields& fields) {
    std::size_t flags_start = 0;
    return split_leading_fields<true>(line, fields, flags_start);
}

NodelistSplit split_nodelist_line(std::string_view line, NodelistFields& fields) {
    std::size_t position = 0;
    const NodelistSplit split = split_leading_fields<false>(line, fields, position);
    if (split != NodelistSplit::complete || position == line.size()) {
        return split;
    }

    // The flags run up to the user flags: a comma right before an upper-case
    // U starts them, and they are not part of the entry's flags. Any other
    // comma is part of the flags.
    const std::size_t start = position;
    for (position = field_end(line, position); position < line.size() && line[position] == ',';
         position = field_end(line, position + 1)) {
        if (position + 1 < line.size() && line[position + 1] == 'U') {
            break;
        }
    }
    fields.texts[FIELD_FLAGS] = cut_field(line, start, position);
    return NodelistSplit::complete;
}

}  // namespace tallyrun
