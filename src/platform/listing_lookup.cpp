#include "platform/listing_lookup.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

// a to z to upper case, as MS-DOS folds file names (toupper in the "C"
// locale, the only one the program runs in), without a call into the C
// library for every byte: a large segment directory's names are compared
// tens of thousands of times a walk.
unsigned char fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Orders names as fold() folds them: below 0, 0 or above 0.
// b_folded: b is folded already, so only a is folded here.
int compare_folded(std::string_view a, std::string_view b, bool b_folded = false) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) {
            continue;  // equal bytes fold alike (a folded b[i] stays as it is)
        }
        const unsigned char x = fold(a[i]);
        const unsigned char y = b_folded ? static_cast<unsigned char>(b[i]) : fold(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool is_wildcard_match(const DirectoryEntry& entry, std::string_view wildcard) {
    return entry.kind == FileKind::regular && !entry.name.empty() && entry.name[0] != '.' &&
           dos_wildcard_match(wildcard, entry.name);
}

std::vector<DirectoryEntry> wildcard_matches(const DirectoryListing& listing, std::string_view wildcard) {
    std::vector<DirectoryEntry> matches;
    for (const DirectoryEntry& entry : listing.entries) {
        if (is_wildcard_match(entry, wildcard)) {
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
        if (first == nullptr && compare_folded(entry.name, name) == 0) {
            first = &entry;
        }
    }
    return first;
}

IgnoringCaseIndex::IgnoringCaseIndex(const DirectoryListing& listing)
    : listing_(listing), order_(listing.entries.size()) {
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return compare_folded(listing.entries[a].name, listing.entries[b].name) < 0;
    });
}

const DirectoryEntry* IgnoringCaseIndex::find(std::string_view name) const {
    // The name asked is folded once, not at every step of the search (a
    // file name fits the string without an allocation).
    std::string folded(name);
    for (char& c : folded) {
        c = static_cast<char>(fold(c));
    }
    auto first =
        std::lower_bound(order_.begin(), order_.end(), folded, [&](std::size_t position, const std::string& asked) {
            return compare_folded(listing_.entries[position].name, asked, true) < 0;
        });
    const DirectoryEntry* found = nullptr;
    for (auto it = first; it != order_.end() && compare_folded(listing_.entries[*it].name, folded, true) == 0; ++it) {
        const DirectoryEntry& entry = listing_.entries[*it];
        if (entry.name == name) {
            return &entry;
        }
        if (found == nullptr) {
            found = &entry;
        }
    }
    return found;
}

}  // namespace tallyrun
