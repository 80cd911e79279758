#include "platform/dos_file_name.h"

#include "platform/dos_path.h"
#include "platform/listing_lookup.h"

namespace tallyrun {
namespace {

std::size_t next_separator(const std::string& path, std::size_t from) {
    for (std::size_t i = from; i < path.size(); ++i) {
        if (is_path_separator(path[i])) {
            return i;
        }
    }
    return std::string::npos;
}

// Something is there, whether or not it can be reached: a name that exists
// as written is never exchanged for one in another letter case.
bool exists(FileReader& files, const std::string& path) { return files.stat(path).status != FileStatus::missing; }

// The start of the path that names no component to look up: the root
// ("/"; on Windows also a drive, "C:\\" or "C:", and "\\\\server\\share\\").
std::size_t root_length(const std::string& path) {
    std::size_t length = 0;
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':') {
        length = 2;
    } else if (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1])) {
        // A share: its server and name are taken as written.
        std::size_t server_end = next_separator(path, 2);
        std::size_t share_end = server_end == std::string::npos ? server_end : next_separator(path, server_end + 1);
        return share_end == std::string::npos ? path.size() : share_end + 1;
    }
#endif
    while (length < path.size() && is_path_separator(path[length]) && path[length] != ':') {
        ++length;
    }
    return length;
}

}  // namespace

std::string find_dos_file(FileReader& files, const std::string& path) {
    if (path.empty() || exists(files, path)) {
        return path;
    }
    // Walk the components from the start, keeping what exists as written
    // and replacing what exists only in another letter case.
    std::size_t pos = root_length(path);
    std::string resolved = path.substr(0, pos);
    while (pos <= path.size()) {
        std::size_t next = next_separator(path, pos);
        bool last = next == std::string::npos;
        std::string component = path.substr(pos, last ? std::string::npos : next - pos);
        if (!component.empty()) {
            std::string candidate = resolved + component;
            if (component != "." && component != ".." && !exists(files, candidate)) {
                const DirectoryListing listing = files.list_directory(resolved);
                const DirectoryEntry* other = find_ignoring_case(listing, component);
                if (other == nullptr) {
                    return path;
                }
                candidate = resolved + other->name;
            }
            resolved = candidate;
        }
        if (last) {
            break;
        }
        resolved += PATH_SEPARATOR;
        pos = next + 1;
    }
    return resolved;
}

}  // namespace tallyrun
