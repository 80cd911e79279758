#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"

namespace tallyrun {

std::vector<DirEntry> RealDirectorySearch::find(const std::string& pattern) {
    PathParts parts = split_path(pattern);
    std::string wildcard = parts.name + parts.extension;
    // The directory is a name the user gave, so it is found whatever its
    // letter case, like the files in it.
    std::string directory = parts.directory.empty() ? std::string("./") : find_dos_file(parts.directory);

    std::vector<DirEntry> found;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !dos_wildcard_match(wildcard, name)) {
            continue;
        }
        struct stat info {};
        if (stat((directory + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        DirEntry match;
        match.name = name;
        match.modified = static_cast<std::int64_t>(info.st_mtime);
        match.modified_local = local_time_of(match.modified);
        found.push_back(std::move(match));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return found;
}

}  // namespace tallyrun
