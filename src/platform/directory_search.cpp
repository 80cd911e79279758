#include "platform/directory_search.h"

#include <vector>

#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/listing_lookup.h"

namespace tallyrun {

DirectoryListing search_files(FileReader& files, const std::string& pattern, UnknownKinds unknown) {
    PathParts parts = split_path(pattern);
    // The directory is a name the user gave, so it is found whatever its
    // letter case, like the files in it.
    DirectoryListing listing = files.list_directory(find_dos_file(files, parts.directory));
    // The matches are kept in the listing itself: a copy of them beside a
    // large segment directory's listing was the run's largest memory.
    const std::string wildcard = parts.name + parts.extension;
    std::erase_if(listing.entries,
                  [&](const DirectoryEntry& entry) { return !is_search_match(entry, wildcard, unknown); });
    return listing;
}

bool is_search_match(const DirectoryEntry& entry, std::string_view wildcard, UnknownKinds unknown) {
    if (unknown == UnknownKinds::kept && entry.kind == FileKind::unknown) {
        DirectoryEntry as_file = entry;
        as_file.kind = FileKind::regular;
        return is_wildcard_match(as_file, wildcard);
    }
    return is_wildcard_match(entry, wildcard);
}

}  // namespace tallyrun
