/*
 * Cuts paths into parts and joins them again as plain text, without looking at the disk. The parts
 * keep their separator and dot, so join_path() gives back exactly what split_path() cut.
 */
#include "platform/dos_path.h"

namespace tallyrun {

std::size_t name_start_of(std::string_view path) {
    // i stands one past the character looked at, so it is the answer itself: 5 for
    // "/seg/NODE.045".
    for (std::size_t i = path.size(); i > 0; --i) {
        if (is_path_separator(path[i - 1])) {
            return i;
        }
    }
    return 0;
}

PathParts split_path(std::string_view path) {
    PathParts parts;
    const std::size_t start = name_start_of(path);
    parts.directory = std::string(path.substr(0, start));
    std::string_view file = path.substr(start);
    std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        parts.name = std::string(file);
    } else {
        parts.name = std::string(file.substr(0, dot));
        parts.extension = std::string(file.substr(dot));
    }
    return parts;
}

std::string join_path(const PathParts& parts) { return parts.directory + parts.name + parts.extension; }

std::string file_name_of(std::string_view path) {
    PathParts parts = split_path(path);
    return parts.name + parts.extension;
}

void ensure_trailing_separator(std::string& directory) {
    // An empty directory must stay empty: a separator alone would name the root.
    if (!directory.empty() && !is_path_separator(directory.back())) {
        directory += PATH_SEPARATOR;
    }
}

}  // namespace tallyrun
