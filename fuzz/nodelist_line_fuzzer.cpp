// Feeds arbitrary bytes to the nodelist line splitter as one line and checks
// what the walks rely on: every field fits its 29 characters, and no field
// holds a character that ends a field.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "walk/nodelist_line.h"

namespace {

bool holds_any(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    tallyrun::NodelistFields fields;
    const tallyrun::NodelistSplit result = tallyrun::split_nodelist_line(line, fields);
    if (result != tallyrun::NodelistSplit::complete && result != tallyrun::NodelistSplit::short_of_fields) {
        __builtin_trap();
    }
    constexpr std::string_view ENDS_FIELD(",\n \xFF\0", 5);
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
