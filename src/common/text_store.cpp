/*
 * Packs texts end to end into blocks and hands back where each lies; add fills only the last
 * block, and replace falls back on add when a text outgrows its place.
 */
#include "common/text_store.h"

#include <cstdint>
#include <stdexcept>

namespace tallyrun {

StoredText TextStore::add(std::string_view text) {
    if (text.size() > BLOCK_SIZE) {
        throw std::length_error("a text longer than a block of the store");
    }
    if (blocks_.empty() || blocks_.back().size() + text.size() > BLOCK_SIZE) {
        if (blocks_.size() >= UINT32_MAX) {
            throw std::length_error("more blocks than a store counts");
        }
        blocks_.emplace_back().reserve(BLOCK_SIZE);
    }
    std::string& block = blocks_.back();
    // Taken before the append, while the block's size is still the text's start. Even an empty
    // text on a full block gives 65535, which fits 16 bits.
    const StoredText stored{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint16_t>(block.size()),
                            static_cast<std::uint16_t>(text.size())};
    block.append(text);
    return stored;
}

void TextStore::replace(StoredText& stored, std::string_view text) {
    if (text.size() <= stored.size) {
        // Overwrites as many bytes as it puts in, so no neighbour's offset shifts.
        blocks_[stored.block].replace(stored.offset, text.size(), text);
        stored.size = static_cast<std::uint16_t>(text.size());
        return;
    }
    stored = add(text);
}

void TextStore::clear() {
    if (blocks_.size() > 1) {
        blocks_.resize(1);
    }
    if (!blocks_.empty()) {
        blocks_.front().clear();
    }
}

}  // namespace tallyrun
