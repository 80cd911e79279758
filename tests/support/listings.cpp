/*
 * Builds finished directory listings from bare names; the files-only form tags each name as a
 * regular file and hands over to the general one, so both sort alike.
 */
#include "support/listings.h"

#include <algorithm>

namespace tallyrun::test {

DirectoryListing listing_of(std::vector<std::pair<std::string, FileKind>> names) {
    // Pairs compare by name, then kind, which fixes the order even of equal names.
    std::sort(names.begin(), names.end());
    DirectoryListing listing;
    listing.status = FileStatus::ok;
    for (auto& [name, kind] : names) {
        listing.entries.push_back(DirectoryEntry{std::move(name), kind, 0, 0});
    }
    return listing;
}

DirectoryListing listing_of_files(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, FileKind>> files;
    for (const std::string& name : names) {
        files.emplace_back(name, FileKind::regular);
    }
    return listing_of(std::move(files));
}

}  // namespace tallyrun::test
