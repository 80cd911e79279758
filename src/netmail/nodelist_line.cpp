#include "netmail/nodelist_line.h"

#include <algorithm>

#include "platform/text_file.h"

namespace tallyrun {
namespace {

// A NUL ends the text as it ends a C string: a stray NUL byte in a
// nodelist line must not let the fields run on past it.
bool ends_text(std::string_view line, std::size_t position) {
    return position >= line.size() || line[position] == '\0';
}

// The characters that end every field but the flags, besides ','.
bool ends_line_part(char c) { return c == '\n' || c == ' ' || c == '\xFF'; }

// The field that runs from start to end, its first NODELIST_FIELD_MAX
// characters kept.
std::string_view cut_field(std::string_view line, std::size_t start, std::size_t end) {
    return line.substr(start, std::min(end - start, NODELIST_FIELD_MAX));
}

}  // namespace

bool read_text_line(TextFile& file, std::string& line) { return file.read_line(line, TEXT_LINE_MAX); }

int split_nodelist_line(std::string_view line, NodelistFields& fields) {
    fields.texts.fill(std::string_view());
    if (!line.empty() && line[0] == ';') {
        return 1;
    }

    std::size_t position = 0;
    for (std::size_t index = FIELD_KEYWORD; index <= FIELD_SPEED; ++index) {
        const std::size_t start = position;
        while (!ends_text(line, position) && line[position] != ',' && !ends_line_part(line[position])) {
            ++position;
        }
        fields.texts[index] = cut_field(line, start, position);
        if (ends_text(line, position) || line[position] != ',') {
            return 0;
        }
        ++position;  // over the comma
    }

    // The flags run up to the user flags: a comma right before an upper-case
    // U starts them, and they are not part of the entry's flags.
    const std::size_t start = position;
    while (!ends_text(line, position) && !ends_line_part(line[position])) {
        if (line[position] == ',' && position + 1 < line.size() && line[position + 1] == 'U') {
            break;
        }
        ++position;
    }
    fields.texts[FIELD_FLAGS] = cut_field(line, start, position);
    return 1;
}

}  // namespace tallyrun
