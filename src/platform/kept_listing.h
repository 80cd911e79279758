#pragma once

// A directory's listing kept for a later reader of the same directory, so
// that a large directory is listed once for both.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace tallyrun {

class Clock;

// The listing of one directory with sizes and times (list_directory), kept
// while the directory stands as it was listed: a later take() of the same
// directory gets it only when the directory's time of last change is still
// the one it had before the listing, and lay in a second before the
// listing began, so that no name added, removed or renamed since (which
// sets that time to the second it happens in) can be missed.
class KeptListing {
public:
    // Lists directory (a path as found on disk) and keeps what it holds,
    // in place of what was kept before.
    const DirectoryListing& list(FileReader& files, Clock& clock, const std::string& directory);

    // The kept listing, moved out, when it is of directory and still
    // stands; none otherwise. Nothing is kept afterwards.
    std::optional<DirectoryListing> take(FileReader& files, const std::string& directory);

    // Drops what is kept, for a run that will not look again.
    void clear();

private:
    std::string directory_;
    // The directory's time of last change before it was listed; none when
    // the listing cannot be relied on later.
    std::optional<std::int64_t> changed_;
    DirectoryListing listing_;
};

}  // namespace tallyrun
