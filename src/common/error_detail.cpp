/*
 * Puts the detail that follows an error into words, from nothing but the path or reason the caller
 * passes in.
 */
#include "common/error_detail.h"

#include "platform/dos_path.h"

namespace tallyrun {

std::string looked_for_text(std::string_view path) {
    const PathParts parts = split_path(path);
    std::string text = parts.name + parts.extension + " in ";
    text += parts.directory.empty() ? std::string("the current directory") : parts.directory;
    return text;
}

std::string unreadable_file_text(std::string_view path, std::string_view reason) {
    std::string text(path);
    text += " is there but cannot be read";
    if (!reason.empty()) {
        text += ": ";
        text += reason;
    }
    text += '.';
    return text;
}

std::string failed_read_text(std::string_view reason) {
    return reason.empty() ? std::string("the read failed") : std::string(reason);
}

}  // namespace tallyrun
