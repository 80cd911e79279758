#include "platform/directory_listing.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tallyrun {
namespace {

// The first eight bytes of a name as one number that orders as the bytes
// do, a shorter name filled with zero bytes: where two of them differ,
// the names differ in the same order.
std::uint64_t prefix_of(const std::string& name) {
    std::uint64_t prefix = 0;
    const std::size_t length = std::min<std::size_t>(name.size(), 8);
    for (std::size_t i = 0; i < length; ++i) {
        prefix |= std::uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
    }
    return prefix;
}

// Sorts the entries by name as bytes. The names are ordered through their
// positions and first eight bytes, and the entries then moved once each to
// their places: a point segment directory holds thousands of names that
// differ within their first eight bytes, and sorting the entries
// themselves compared each pair through the C library and moved whole
// entries at every step. Entries of one name keep their order.
void sort_by_name(std::vector<DirectoryEntry>& entries) {
    struct Place {
        std::uint64_t prefix;
        std::size_t position;
    };
    std::vector<Place> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        order.push_back({prefix_of(entries[i].name), i});
    }
    std::sort(order.begin(), order.end(), [&entries](const Place& a, const Place& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int names = entries[a.position].name.compare(entries[b.position].name);
        return names != 0 ? names < 0 : a.position < b.position;
    });
    // order[i].position is the entry that belongs at i: each cycle of that
    // permutation is followed once, and every place done is marked as its
    // own.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].position == start) {
            continue;
        }
        DirectoryEntry held = std::move(entries[start]);
        std::size_t to = start;
        for (;;) {
            const std::size_t from = order[to].position;
            order[to].position = to;
            if (from == start) {
                entries[to] = std::move(held);
                break;
            }
            entries[to] = std::move(entries[from]);
            to = from;
        }
    }
}

}  // namespace

DirectoryListing listing_by_name(const DirectoryVisit& visit) {
    DirectoryListing listing;
    listing.status = visit([&listing](DirectoryEntry&& entry) { listing.entries.push_back(std::move(entry)); });
    if (listing.status != FileStatus::ok) {
        listing.entries.clear();
        return listing;
    }
    sort_by_name(listing.entries);
    return listing;
}

}  // namespace tallyrun
