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

// True when wildcard_matches() takes the entry.
bool is_wildcard_match(const DirectoryEntry& entry, std::string_view wildcard);

// The entry whose name equals name but for letter case: the exact one when
// there is one, else the first in name order; nullptr when none fits. The
// answer points into the listing.
const DirectoryEntry* find_ignoring_case(const DirectoryListing& listing, std::string_view name);

// find_ignoring_case() for many names asked of one listing (the point
// segment files of a large region): the names are put in letter-case-blind
// order once, so that a lookup takes logarithmic time instead of a pass
// over the whole directory for each name. The listing must outlive the
// index unchanged; answers point into it.
class IgnoringCaseIndex {
public:
    explicit IgnoringCaseIndex(const DirectoryListing& listing);
    // What find_ignoring_case(listing, name) answers.
    const DirectoryEntry* find(std::string_view name) const;

private:
    const DirectoryListing& listing_;
    // The listing has no name with a lower-case letter and is in name
    // order: it is searched as it stands, and order_ is not made.
    bool upper_case_only_ = false;
    // Positions in the listing, by name folded to upper case; the names
    // that fold alike stand in the listing's order (name order).
    std::vector<std::size_t> order_;
};

}  // namespace tallyrun
