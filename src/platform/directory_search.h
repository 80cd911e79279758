#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

// The wildcard search over a file system. pattern: an optional directory
// (ending in '/', found whatever its letter case) and a DOS wildcard for the
// name (dos_wildcard_match). The entries are the matching regular files,
// hidden names left out, sorted by name so that a run is reproducible; the
// status is the directory's (missing, unreadable: no entries). With
// UnknownKinds::kept the names that match but could not be looked at
// (FileKind::unknown) are kept as well, for a caller to whom such a file
// must not count as absent.
enum class UnknownKinds { left_out, kept };
DirectoryListing search_files(FileReader& files, const std::string& pattern,
                              UnknownKinds unknown = UnknownKinds::left_out);
// Whether search_files() keeps the entry of its directory's listing for the
// wildcard (the name part of its pattern).
bool is_search_match(const DirectoryEntry& entry, std::string_view wildcard, UnknownKinds unknown);

}  // namespace tallyrun
