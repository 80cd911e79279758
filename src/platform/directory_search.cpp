#include "platform/directory_search.h"

#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/listing_lookup.h"

namespace tallyrun {

DirectoryListing search_files(FileReader& files, const std::string& pattern) {
    PathParts parts = split_path(pattern);
    // The directory is a name the user gave, so it is found whatever its
    // letter case, like the files in it.
    DirectoryListing listing = files.list_directory(find_dos_file(files, parts.directory));
    listing.entries = wildcard_matches(listing, parts.name + parts.extension);
    return listing;
}

}  // namespace tallyrun
