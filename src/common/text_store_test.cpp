// The store of short texts: each text read back as it was given, across
// the end of a block and after a replacement.
#include "common/text_store.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tallyrun {
namespace {

TEST(TextStore, EveryTextReadsBackAcrossBlocks) {
    TextStore store;
    EXPECT_EQ(store.text(StoredText{}), "");
    std::vector<std::pair<StoredText, std::string>> kept;
    // Texts of 0 to 299 bytes, more of them than one block holds.
    for (int i = 0; i < 600; ++i) {
        std::string text(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26));
        kept.emplace_back(store.add(text), text);
    }
    const std::string whole(TextStore::BLOCK_SIZE, 'w');
    kept.emplace_back(store.add(whole), whole);
    std::uint32_t blocks = 0;
    for (const auto& [stored, text] : kept) {
        EXPECT_EQ(store.text(stored), text);
        blocks = std::max(blocks, stored.block);
    }
    EXPECT_GE(blocks, 2u);
    EXPECT_THROW(store.add(std::string(TextStore::BLOCK_SIZE + 1, 'x')), std::length_error);

    store.clear();
    const StoredText again = store.add("again");
    EXPECT_EQ(again.block, 0u);
    EXPECT_EQ(store.text(again), "again");
}

TEST(TextStore, AReplacementTakesTheRoomWhenItFits) {
    TextStore store;
    StoredText first = store.add("17.msg");
    const StoredText next = store.add("next");
    store.replace(first, "9.msg");
    EXPECT_EQ(store.text(first), "9.msg");
    store.replace(first, "12345.msg");  // longer: elsewhere
    EXPECT_EQ(store.text(first), "12345.msg");
    EXPECT_EQ(store.text(next), "next");
}

}  // namespace
}  // namespace tallyrun
