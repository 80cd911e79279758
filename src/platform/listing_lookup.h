#pragma once

#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tallyrun {

// The regular files of the listing whose names match the DOS wildcard
// (dos_wildcard_match), in the listing's order (name order). Hidden names
// (a leading '.') are never matched: they are other programs' temporaries
// and settings.
std::vector<DirectoryEntry> wildcard_matches(const DirectoryListing& listing, std::string_view wildcard);

// The entry whose name equals name but for letter case: the exact one when
// there is one, else the first in name order; nullptr when none fits. The
// answer points into the listing.
const DirectoryEntry* find_ignoring_case(const DirectoryListing& listing, std::string_view name);

}  // namespace tallyrun
