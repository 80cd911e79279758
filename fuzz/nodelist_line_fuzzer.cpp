// Feeds arbitrary bytes to the nodelist line splitter as one line and checks
// what the walks rely on: every field fits its 29 characters, and no field
// holds a character that ends a field. The fields up to the speed, and the
// answer, are those a split a byte at a time gives, in both splits. Read as
// a segment, the bytes give the same lines and fields read in one scan as
// read and then split.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "support/fake_file_system.h"
#include "walk/nodelist_line.h"

namespace {

bool holds_any(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

constexpr std::string_view ENDS_FIELD(",\n \xFF\0", 5);

// The seven fields up to the speed, found a byte at a time.
tallyrun::NodelistSplit byte_by_byte(std::string_view line, tallyrun::NodelistFields& fields) {
    fields.texts.fill(std::string_view());
    if (!line.empty() && line[0] == ';') {
        return tallyrun::NodelistSplit::complete;
    }
    std::size_t start = 0;
    for (std::size_t index = 0; index <= tallyrun::FIELD_SPEED; ++index) {
        std::size_t end = start;
        while (end < line.size() && ENDS_FIELD.find(line[end]) == std::string_view::npos) {
            ++end;
        }
        fields.texts[index] = line.substr(start, std::min(end - start, tallyrun::NODELIST_FIELD_MAX));
        if (end == line.size() || line[end] != ',') {
            return tallyrun::NodelistSplit::short_of_fields;
        }
        start = end + 1;
    }
    return tallyrun::NodelistSplit::complete;
}

// The bytes as a whole segment: read and split a line in one scan, they
// give the lines, fields and answers that the reading and then the split
// give, with reads of the size the first byte picks (so that the buffer's
// end falls anywhere).
void read_both_ways(std::string_view bytes) {
    tallyrun::test::FakeFileSystem files;
    files.add_file("fused", std::string(bytes));
    files.add_file("apart", std::string(bytes));
    const std::size_t most = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) * 37u;
    files.set_reads("fused", {most, 0, std::nullopt});
    files.set_reads("apart", {most, 0, std::nullopt});
    std::unique_ptr<tallyrun::TextFile> fused = tallyrun::open_text_file(files, "fused").file;
    std::unique_ptr<tallyrun::TextFile> apart = tallyrun::open_text_file(files, "apart").file;
    if (!fused || !apart) {
        __builtin_trap();
    }
    std::string fused_spill;
    std::string apart_spill;
    std::string_view fused_line;
    std::string_view apart_line;
    tallyrun::NodelistFields fused_fields;
    tallyrun::NodelistFields apart_fields;
    tallyrun::NodelistSplit split = tallyrun::NodelistSplit::complete;
    for (;;) {
        const bool got = tallyrun::read_nodelist_entry(*fused, fused_line, fused_spill, fused_fields, split);
        if (got != tallyrun::read_text_line(*apart, apart_line, apart_spill)) {
            __builtin_trap();
        }
        if (!got) {
            return;
        }
        if (fused_line != apart_line || fused->tell() != apart->tell()) {
            __builtin_trap();
        }
        if (!fused_line.empty() && fused_line[0] == ';') {
            continue;  // the walks split no comment line
        }
        if (split != tallyrun::split_nodelist_entry(apart_line, apart_fields) ||
            fused_fields.texts != apart_fields.texts) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    read_both_ways(line);
    tallyrun::NodelistFields fields;
    const tallyrun::NodelistSplit result = tallyrun::split_nodelist_line(line, fields);
    if (result != tallyrun::NodelistSplit::complete && result != tallyrun::NodelistSplit::short_of_fields) {
        __builtin_trap();
    }
    tallyrun::NodelistFields expected;
    tallyrun::NodelistFields entry;
    const tallyrun::NodelistSplit expected_result = byte_by_byte(line, expected);
    if (tallyrun::split_nodelist_entry(line, entry) != expected_result || result != expected_result) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i <= tallyrun::FIELD_SPEED; ++i) {
        if (entry.texts[i] != expected.texts[i] || fields.texts[i] != expected.texts[i]) {
            __builtin_trap();
        }
    }
    for (std::size_t i = 0; i < fields.texts.size(); ++i) {
        std::string_view text = fields.texts[i];
        if (text.size() > tallyrun::NODELIST_FIELD_MAX) {
            __builtin_trap();
        }
        // The flags may hold commas; no field holds a line end, blank, 0xFF or NUL.
        if (holds_any(text, i == tallyrun::FIELD_FLAGS ? ENDS_FIELD.substr(1) : ENDS_FIELD)) {
            __builtin_trap();
        }
        if (!line.empty() && line[0] == ';' && !text.empty()) {
            __builtin_trap();
        }
    }
    return 0;
}
