#include "platform/directory_name_index.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_file_name.h"
#include "platform/real_file_system.h"

namespace tallyrun {
namespace {

unsigned char fold(char c) { return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))); }

// Orders names as equal_ignoring_case() folds them: below 0, 0 or above 0.
int compare_folded(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return fold(a[i]) < fold(b[i]) ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

DirectoryNameIndex::DirectoryNameIndex(FileReader& files, const std::string& directory,
                                       std::size_t name_length)
    : files_(files), directory_(directory), resolved_(find_dos_file(files, directory)) {
    DirectoryListing listing = files.list_directory(resolved_);
    for (DirectoryEntry& entry : listing.entries) {
        if (entry.name.size() == name_length) {
            names_.push_back(std::move(entry.name));
        }
    }
    // The listing comes in name order; a stable sort keeps it among the
    // names of one letter case.
    std::stable_sort(names_.begin(), names_.end(),
                     [](const std::string& a, const std::string& b) { return compare_folded(a, b) < 0; });
}

DirectoryNameIndex::DirectoryNameIndex(const std::string& directory, std::size_t name_length)
    : DirectoryNameIndex(machine_file_system(), directory, name_length) {}

std::string DirectoryNameIndex::find(std::string_view name) const {
    std::string as_written = directory_ + std::string(name);
    if (files_.stat(as_written).status != FileStatus::missing) {
        return as_written;
    }
    std::string in_resolved = resolved_ + std::string(name);
    if (resolved_ != directory_ && files_.stat(in_resolved).status != FileStatus::missing) {
        return in_resolved;
    }
    // A name listed exactly as asked for but not found now (a link that
    // leads nowhere) is still the one find_dos_file() takes; else the first
    // of the names equal but for letter case.
    auto first = std::lower_bound(names_.begin(), names_.end(), name,
                                  [](const std::string& listed, std::string_view asked) {
                                      return compare_folded(listed, asked) < 0;
                                  });
    for (auto it = first; it != names_.end() && compare_folded(*it, name) == 0; ++it) {
        if (*it == name) {
            return in_resolved;
        }
    }
    return first != names_.end() && compare_folded(*first, name) == 0 ? resolved_ + *first : as_written;
}

}  // namespace tallyrun
