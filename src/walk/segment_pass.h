#pragma once

// What the pass before a segment-file walk leaves the walk, so that the
// point segment files are listed once and read once where memory allows.

#include <cstddef>
#include <memory>

#include "platform/kept_listing.h"

namespace tallyrun {

// The directory of the segment pattern as the pass before the walk listed
// it, and the text of the quoted files as it read them, so many bytes as
// fit in TEXT_BUDGET: the walk lists nothing again, quotes those files from
// memory and reads again only the ones that did not fit. The walk then
// sees every file as the pass found it, its date included; a file changed
// in between is quoted as it was checked. Owned by the run, passed to both
// through the walk's context.
class SegmentPass {
public:
    // Bytes of the files' text (and their bookkeeping) kept at most: a
    // large region's quoted files, some 700 KiB with their bookkeeping, fit.
    static constexpr std::size_t TEXT_BUDGET = 768 * 1024;

    SegmentPass();
    ~SegmentPass();
    SegmentPass(const SegmentPass&) = delete;
    SegmentPass& operator=(const SegmentPass&) = delete;

    // The recent scan's listing of its directory, which the pass takes in
    // place of its own when it is of the same directory and still stands.
    KeptListing recent_listing;

    // What is kept, known only to the walk.
    struct Kept;
    const std::unique_ptr<Kept> kept;
};

}  // namespace tallyrun
