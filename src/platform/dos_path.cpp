/*
 * Cuts a path into directory, name and extension and puts it back together. No character is
 * dropped in the cut, so join_path gives back the text that split_path was given.
 */
#include "platform/dos_path.h"

namespace tallyrun {

PathParts split_path(std::string_view path) {
    PathParts parts;
    std::size_t slash = path.rfind(PATH_SEPARATOR);
    std::string_view file = path;
    if (slash != std::string_view::npos) {
        parts.directory = std::string(path.substr(0, slash + 1));
        file = path.substr(slash + 1);
    }
    std::size_t dot = file.rfind('.');
    // In LIST.OLD.045 only .045 is the extension; in .profile the one dot is at 0, so all of it is
    // the name.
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
    if (!directory.empty() && directory.back() != PATH_SEPARATOR) {
        directory += PATH_SEPARATOR;
    }
}

}  // namespace tallyrun
