#pragma once

#include <functional>

#include "platform/file_system.h"

namespace tallyrun {

// A visit of a directory: hands every entry to take as it is read, in the
// system's order, and says how the reading ended.
using DirectoryVisit = std::function<FileStatus(const std::function<void(DirectoryEntry&&)>& take)>;

// The whole listing that visit reads, sorted by name so that every system
// lists a directory alike. A reading that failed, even partway, leaves no
// entries: a caller never works from half a directory.
DirectoryListing listing_by_name(const DirectoryVisit& visit);

}  // namespace tallyrun
