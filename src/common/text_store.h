#pragma once

// Many short texts (names, dates) kept together in little room: in blocks
// that are never moved once taken, so that a store that grows takes a new
// block instead of copying all it holds into a room twice the size (which,
// for a moment, needs both).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallyrun {

// Where a text lies in its store.
struct StoredText {
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    std::uint16_t size = 0;
};

class TextStore {
public:
    // The room of a block, and so the longest text a store takes: more
    // than any name or line it is given.
    static constexpr std::size_t BLOCK_SIZE = 0xFFFF;

    // std::length_error for a text longer than BLOCK_SIZE.
    StoredText add(std::string_view text);
    // The text where stored is to lie from now on: in the room it has when
    // it fits there, else added.
    void replace(StoredText& stored, std::string_view text);
    // The text stored; an empty one for StoredText{}, in a store of none.
    std::string_view text(const StoredText& stored) const {
        return stored.size == 0 ? std::string_view()
                                : std::string_view(blocks_[stored.block]).substr(stored.offset, stored.size);
    }
    // Every text let go; the first block's room is kept.
    void clear();

private:
    std::vector<std::string> blocks_;
};

}  // namespace tallyrun
