#include "platform/listing_lookup.h"

#include <string>

#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

// True when the names are equal but for the letter case of a to z.
bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Equal bytes fold alike; only where they differ is folding asked.
        if (a[i] != b[i] && fold_file_name_char(a[i]) != fold_file_name_char(b[i])) {
            return false;
        }
    }
    return true;
}

// FNV-1a of the name as it folds, its high half mixed into the low one
// that picks the slot.
std::uint64_t folded_hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037u;
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(fold_file_name_char(c))) * 1099511628211u;
    }
    return hash ^ (hash >> 32);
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
        if (first == nullptr && equal_folded(entry.name, name)) {
            first = &entry;
        }
    }
    return first;
}

IgnoringCaseIndex::IgnoringCaseIndex(const DirectoryListing& listing) : listing_(listing) {
    const std::vector<DirectoryEntry>& entries = listing.entries;
    std::size_t size = 1;
    while (size < 2 * entries.size()) {
        size *= 2;
    }
    slots_.assign(size, NONE);
    mask_ = size - 1;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const std::string& name = entries[position].name;
        std::size_t slot = folded_hash(name) & mask_;
        while (slots_[slot] != NONE && !equal_folded(entries[slots_[slot]].name, name)) {
            slot = (slot + 1) & mask_;
        }
        if (slots_[slot] == NONE) {
            slots_[slot] = static_cast<std::uint32_t>(position);
            continue;
        }
        // A name that folds like an earlier one goes to the end of that
        // one's chain, so the chain keeps the listing's order.
        if (next_alike_.empty()) {
            next_alike_.assign(entries.size(), NONE);
        }
        std::uint32_t last = slots_[slot];
        while (next_alike_[last] != NONE) {
            last = next_alike_[last];
        }
        next_alike_[last] = static_cast<std::uint32_t>(position);
    }
}

const DirectoryEntry* IgnoringCaseIndex::find(std::string_view name) const {
    const std::vector<DirectoryEntry>& entries = listing_.entries;
    for (std::size_t slot = folded_hash(name) & mask_; slots_[slot] != NONE; slot = (slot + 1) & mask_) {
        const std::uint32_t first = slots_[slot];
        if (!equal_folded(entries[first].name, name)) {
            continue;
        }
        // The exact name where it is among those that fold alike, else
        // the first of them.
        if (!next_alike_.empty()) {
            for (std::uint32_t alike = first; alike != NONE; alike = next_alike_[alike]) {
                if (entries[alike].name == name) {
                    return &entries[alike];
                }
            }
        }
        return &entries[first];
    }
    return nullptr;
}

}  // namespace tallyrun
