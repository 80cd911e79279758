#include "platform/kept_listing.h"

#include "platform/clock.h"

namespace tallyrun {
namespace {

// The directory's time of last change, or none when it is not a directory
// that can be looked at.
std::optional<std::int64_t> changed_at(FileReader& files, const std::string& directory) {
    const PathInfo info = files.stat(directory.empty() ? std::string(".") : directory);
    if (info.status != FileStatus::ok || info.entry.kind != FileKind::directory) {
        return std::nullopt;
    }
    return info.entry.modified;
}

}  // namespace

const DirectoryListing& KeptListing::list(FileReader& files, Clock& clock, const std::string& directory) {
    const std::int64_t listed_at = clock.now_seconds();
    directory_ = directory;
    changed_ = changed_at(files, directory);
    listing_ = files.list_directory(directory);
    // A change in the second of the listing would leave that time as it
    // was; such a listing is not kept for later.
    if (listing_.status != FileStatus::ok || (changed_ && *changed_ >= listed_at)) {
        changed_.reset();
    }
    return listing_;
}

std::optional<DirectoryListing> KeptListing::take(FileReader& files, const std::string& directory) {
    std::optional<DirectoryListing> taken;
    if (changed_ && directory == directory_ && changed_at(files, directory) == changed_) {
        taken = std::move(listing_);
    }
    clear();
    return taken;
}

void KeptListing::clear() {
    directory_.clear();
    changed_.reset();
    listing_ = DirectoryListing{};
}

}  // namespace tallyrun
