#include "platform/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyrun {
namespace {

using Ends = ByteSet<',', '\n', '\xFF', '\0'>;

// Each of the bytes at every place of a text longer than two blocks, found
// from every place before it, through whole blocks and through the tail.
TEST(ByteSet, FindsTheFirstOfItsBytesWhereverItStands) {
    for (char byte : {',', '\n', '\xFF', '\0'}) {
        for (std::size_t at = 0; at < 40; ++at) {
            std::string text(40, 'x');
            text[at] = byte;
            text.append(",,");  // later ones never count
            for (std::size_t from = 0; from <= at; ++from) {
                ASSERT_EQ(Ends::find_first(text, from), at) << "at " << at << " from " << from;
            }
        }
    }
    EXPECT_EQ(Ends::find_first(std::string(37, 'x'), 0), 37u);
    EXPECT_EQ(Ends::find_first("", 0), 0u);
    EXPECT_EQ(Ends::find_first("x,", 2), 2u);
}

TEST(ByteSet, MarksEveryOneOfItsBytesInABlockAndInATail) {
    const std::string text = std::string("a,b\nc\xFF", 6) + std::string(1, '\0') + "d,efghij,";
    ASSERT_EQ(text.size(), BYTE_BLOCK);
    const std::uint32_t want = 1u << 1 | 1u << 3 | 1u << 5 | 1u << 6 | 1u << 8 | 1u << 15;
    EXPECT_EQ(Ends::marks(text.data(), BYTE_BLOCK), want);
    for (std::size_t count = 0; count < BYTE_BLOCK; ++count) {
        EXPECT_EQ(Ends::marks(text.data(), count), want & ((1u << count) - 1)) << count;
    }
}

// Every byte value, at every place of a block and of a tail: marked
// exactly when it is at most the limit or one of the extra bytes.
TEST(LowBytes, MarksTheBytesUpToItsLimitAndItsExtraOnes) {
    using Low = LowBytes<' ', ',', '\xFF'>;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const bool wanted = value <= ' ' || byte == ',' || byte == '\xFF';
        for (std::size_t at = 0; at < BYTE_BLOCK; ++at) {
            std::string text(BYTE_BLOCK, 'x');
            text[at] = byte;
            const std::uint32_t want = wanted ? 1u << at : 0u;
            ASSERT_EQ(Low::marks(text.data(), BYTE_BLOCK), want) << value << " at " << at;
            ASSERT_EQ(Low::marks(text.data(), at + 1), want) << value << " at " << at << " in a tail";
        }
    }
}

}  // namespace
}  // namespace tallyrun
