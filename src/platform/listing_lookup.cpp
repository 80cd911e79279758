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

IgnoringCaseIndex::IgnoringCaseIndex(const DirectoryListing& listing) : listing_(listing) {
    // A listing in name order (as listings come) without a lower-case
    // letter a to z is its own folded order, and a name folds alike to at
    // most one of its names: the folded name asked, found as it stands.
    // A segment directory's names are commonly such.
    const auto has_lower_case = [](const DirectoryEntry& entry) {
        return std::any_of(entry.name.begin(), entry.name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    upper_case_only_ =
        std::none_of(listing.entries.begin(), listing.entries.end(), has_lower_case) &&
        std::is_sorted(listing.entries.begin(), listing.entries.end(),
                       [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    if (upper_case_only_) {
        return;
    }
    order_.assign(listing.entries.size(), 0);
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
    if (upper_case_only_) {
        const auto found = std::lower_bound(
            listing_.entries.begin(), listing_.entries.end(), folded,
            [](const DirectoryEntry& entry, const std::string& asked) { return entry.name < asked; });
        return found != listing_.entries.end() && found->name == folded ? &*found : nullptr;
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
