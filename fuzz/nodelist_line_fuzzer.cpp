// Feeds arbitrary bytes to the nodelist line splitter as one line and checks
// what the walks rely on: every field fits its 29 characters, and no field
// holds a character that ends a field. The fields up to the speed, and the
// answer, are those a split a byte at a time gives, in both splits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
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
