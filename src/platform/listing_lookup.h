#pragma once

#include <cstdint>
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
// segment files of a large region): the names are put into a hash table
// by their letter-case-blind form once, so that a lookup hashes the name
// asked and compares it with one name or a few, instead of a pass over the
// whole directory or a search through it for each name. The listing must
// outlive the index unchanged; answers point into it.
class IgnoringCaseIndex {
public:
    explicit IgnoringCaseIndex(const DirectoryListing& listing);
    // What find_ignoring_case(listing, name) answers.
    const DirectoryEntry* find(std::string_view name) const;

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    const DirectoryListing& listing_;
    // Open addressing with linear probing, at most half full: in each slot
    // the position in the listing of the first name (in the listing's
    // order) of those that fold alike, or NONE.
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;  // slots_.size() - 1, a power of two less one
    // For each position the next one whose name folds alike, in the
    // listing's order (NONE: the last); left empty while no two names fold
    // alike, as in a directory written by one program.
    std::vector<std::uint32_t> next_alike_;
};

}  // namespace tallyrun
