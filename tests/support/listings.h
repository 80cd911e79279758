#pragma once

// Directory listings made up from names, for the plain functions that
// answer from a listing.

#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace tallyrun::test {

// A listing that was read whole: the names sorted as the file system layer
// sorts them, each of its kind, size 0 and time 0.
DirectoryListing listing_of(std::vector<std::pair<std::string, FileKind>> names);

// The same for names that are all regular files.
DirectoryListing listing_of_files(const std::vector<std::string>& names);

}  // namespace tallyrun::test
