#include "platform/dos_file_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The entry of the directory whose name equals the wanted one but for
// letter case; the first in name order when several do.
std::string find_in_directory(const std::string& directory, const std::string& wanted) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::vector<std::string> candidates;
    while (dirent* entry = readdir(dir)) {
        if (equal_ignoring_case(entry->d_name, wanted)) {
            candidates.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    if (candidates.empty()) {
        return {};
    }
    return *std::min_element(candidates.begin(), candidates.end());
}

}  // namespace

std::string find_dos_file(const std::string& path) {
    if (path.empty() || exists(path)) {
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
            if (!exists(candidate) && component != "." && component != "..") {
                std::string other = find_in_directory(resolved, component);
                if (other.empty()) {
                    return path;
                }
                candidate = resolved + other;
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
