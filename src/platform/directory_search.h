#pragma once

#include <string>

#include "platform/file_system.h"

namespace tallyrun {

// The wildcard search over a file system. pattern: an optional directory
// (ending in '/', found whatever its letter case) and a DOS wildcard for the
// name (dos_wildcard_match). The entries are the matching regular files,
// hidden names left out, sorted by name so that a run is reproducible; the
// status is the directory's (missing, unreadable: no entries).
DirectoryListing search_files(FileReader& files, const std::string& pattern);

}  // namespace tallyrun
