#include "platform/listing_lookup.h"

#include "platform/dos_wildcard.h"

namespace tallyrun {

std::vector<DirectoryEntry> wildcard_matches(const DirectoryListing& listing, std::string_view wildcard) {
    std::vector<DirectoryEntry> matches;
    for (const DirectoryEntry& entry : listing.entries) {
        if (entry.kind == FileKind::regular && !entry.name.empty() && entry.name[0] != '.' &&
            dos_wildcard_match(wildcard, entry.name)) {
            matches.push_back(entry);
        }
    }
    return matches;
}

const DirectoryEntry* find_ignoring_case(const DirectoryListing& listing, std::string_view name) {
    const DirectoryEntry* first = nullptr;
    for (const DirectoryEntry& entry : listing.entries) {
        if (entry.name == name) {
            return &entry;
        }
        if (first == nullptr && equal_ignoring_case(entry.name, name)) {
            first = &entry;
        }
    }
    return first;
}

}  // namespace tallyrun
