#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

// One component: the name part or the extension part (without its dot).
bool match_component(std::string_view pattern, std::string_view text) {
    std::size_t t = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        char c = pattern[p];
        if (c == '*') {
            return true;
        }
        if (c == '?') {
            if (t < text.size()) {
                ++t;
            }
            continue;
        }
        if (t >= text.size() || fold_file_name_char(text[t]) != fold_file_name_char(c)) {
            return false;
        }
        ++t;
    }
    return t == text.size();
}

// Splits at the last dot; a leading dot alone is part of the name.
void split_name(std::string_view file, std::string_view& name, std::string_view& ext) {
    std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        name = file;
        ext = {};
    } else {
        name = file.substr(0, dot);
        // A name ending in its dot gives an empty extension, like one without a dot.
        ext = file.substr(dot + 1);
    }
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view file_name) {
    std::string_view pattern_name, pattern_ext, name, ext;
    split_name(pattern, pattern_name, pattern_ext);
    split_name(file_name, name, ext);
    return match_component(pattern_name, name) && match_component(pattern_ext, ext);
}

}  // namespace tallyrun
