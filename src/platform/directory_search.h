#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace tallyrun {

// One ordinary file found by a wildcard search.
struct DirEntry {
    std::string name;           // name and extension, without the directory
    std::int64_t modified = 0;  // time of last change, calendar seconds
    LocalTime modified_local;   // the same moment on the local clock
};

// Wildcard search for ordinary files in one directory. Directories, hidden
// files (names that begin with '.') and anything that is not a regular file
// are never found.
class DirectorySearch {
public:
    virtual ~DirectorySearch() = default;
    // pattern: an optional directory (ending in '/', found whatever its
    // letter case) and a DOS wildcard for the name (dos_wildcard_match).
    // Matches come sorted by name so that a run is reproducible; a missing
    // directory gives no match.
    virtual std::vector<DirEntry> find(const std::string& pattern) = 0;
};

// The wildcard search over a file system. pattern: an optional directory
// (ending in '/', found whatever its letter case) and a DOS wildcard for the
// name. The entries are the matching regular files, hidden names left out,
// sorted by name; the status is the directory's (missing, unreadable: no
// entries).
DirectoryListing search_files(FileReader& files, const std::string& pattern);

// search_files() on the machine's own file system.
class RealDirectorySearch final : public DirectorySearch {
public:
    std::vector<DirEntry> find(const std::string& pattern) override;
};

}  // namespace tallyrun
