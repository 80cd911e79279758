#include "platform/directory_listing.h"

#include <algorithm>
#include <utility>

namespace tallyrun {

DirectoryListing listing_by_name(const DirectoryVisit& visit) {
    DirectoryListing listing;
    listing.status = visit([&listing](DirectoryEntry&& entry) { listing.entries.push_back(std::move(entry)); });
    if (listing.status != FileStatus::ok) {
        listing.entries.clear();
        return listing;
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return listing;
}

}  // namespace tallyrun
