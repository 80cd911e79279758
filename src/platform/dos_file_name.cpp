#include "platform/dos_file_name.h"

#include "platform/dos_path.h"
#include "platform/listing_lookup.h"

namespace tallyrun {
namespace {

// Something is there, whether or not it can be reached: a name that exists
// as written is never exchanged for one in another letter case.
bool exists(FileReader& files, const std::string& path) { return files.stat(path).status != FileStatus::missing; }

}  // namespace

std::string find_dos_file(FileReader& files, const std::string& path) {
    if (path.empty() || exists(files, path)) {
        return path;
    }
    // Walk the components from the start, keeping what exists as written
    // and replacing what exists only in another letter case.
    std::string resolved;
    std::size_t pos = 0;
    if (path[0] == PATH_SEPARATOR) {
        resolved = std::string(1, PATH_SEPARATOR);
        pos = 1;
    }
    while (pos <= path.size()) {
        std::size_t next = path.find(PATH_SEPARATOR, pos);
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
