#include "platform/listing_lookup.h"

#include <cstring>
#include <string>

#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

// Eight bytes with a to z folded to upper case, all at once: a byte has
// 0x20 taken off where its low seven bits lie from 'a' to 'z' and its high
// bit is clear. No sum carries into the next byte.
std::uint64_t fold_word(std::uint64_t bytes) {
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    constexpr std::uint64_t HIGH = 0x8080808080808080u;
    const std::uint64_t low_bits = bytes & ~HIGH;
    const std::uint64_t from_a = low_bits + ONES * (0x80 - 'a');
    const std::uint64_t past_z = low_bits + ONES * (0x80 - 'z' - 1);
    const std::uint64_t lower = from_a & ~past_z & ~bytes & HIGH;
    return bytes ^ (lower >> 2);
}

std::uint64_t load_8(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return word;
}

// A name of less than eight bytes as one word: four bytes from its start
// and four up to its end where it has four (they may overlap), else its
// bytes one by one, the rest zero.
std::uint64_t short_name_word(std::string_view name) {
    if (name.size() >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, name.data(), 4);
        std::memcpy(&last, name.data() + name.size() - 4, 4);
        return first | (std::uint64_t{last} << 32);
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
    return word;
}

// Hands each word of the name to take with the word of the same place in
// other (a name of the same length): the whole words from the start, then
// the eight bytes up to the end, which may overlap the word before. Both
// the hash and the comparison go eight bytes at a time; two names of one
// length are taken at the same places. Stops where take answers false.
template <typename Take>
bool words_of(std::string_view name, std::string_view other, Take take) {
    const std::size_t size = name.size();
    if (size < 8) {
        return take(short_name_word(name), short_name_word(other));
    }
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        if (!take(load_8(name.data() + at), load_8(other.data() + at))) {
            return false;
        }
    }
    return take(load_8(name.data() + size - 8), load_8(other.data() + size - 8));
}

// True when the names are equal but for the letter case of a to z; two
// words are folded only where they differ in no bit but the one that
// tells the cases apart.
bool equal_folded(std::string_view a, std::string_view b) {
    constexpr std::uint64_t CASE_BITS = 0x2020202020202020u;
    return a.size() == b.size() && words_of(a, b, [](std::uint64_t x, std::uint64_t y) {
               const std::uint64_t differ = x ^ y;
               return differ == 0 || ((differ & ~CASE_BITS) == 0 && fold_word(x) == fold_word(y));
           });
}

// A hash of the name as it folds, with its length, its high half mixed
// into the low one that picks the slot.
std::uint64_t folded_hash(std::string_view name) {
    constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15u;
    std::uint64_t hash = name.size() * MULTIPLIER;
    words_of(name, name, [&hash](std::uint64_t word, std::uint64_t) {
        hash = (hash ^ fold_word(word)) * MULTIPLIER;
        hash ^= hash >> 29;
        return true;
    });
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
