#include "platform/directory_name_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>

#include "platform/dos_file_name.h"

namespace tallyrun {
namespace {

// The key under which names equal but for letter case meet, folded as
// equal_ignoring_case() folds them.
std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

DirectoryNameIndex::DirectoryNameIndex(const std::string& directory, std::size_t name_length)
    : directory_(directory), resolved_(find_dos_file(directory)) {
    DIR* dir = opendir(resolved_.empty() ? "." : resolved_.c_str());
    if (dir == nullptr) {
        return;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != name_length) {
            continue;
        }
        auto [place, added] = by_folded_name_.try_emplace(folded(name), name);
        if (!added && name < place->second) {
            place->second = std::string(name);
        }
    }
    closedir(dir);
}

std::string DirectoryNameIndex::find(std::string_view name) const {
    std::string as_written = directory_ + std::string(name);
    if (exists(as_written)) {
        return as_written;
    }
    if (resolved_ != directory_ && exists(resolved_ + std::string(name))) {
        return resolved_ + std::string(name);
    }
    auto found = by_folded_name_.find(folded(name));
    return found == by_folded_name_.end() ? as_written : resolved_ + found->second;
}

}  // namespace tallyrun
