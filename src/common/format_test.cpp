#include "common/format.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(Format, TextsOfEveryLengthComeBackWhole) {
    EXPECT_EQ(format("%3d.MSG", 7), "  7.MSG");
    EXPECT_EQ(format("%s", ""), "");
    EXPECT_EQ(format("%cINTL", 1), "\x01INTL");
    EXPECT_EQ(format("a%cb", 0), std::string("a\0b", 3));  // a NUL byte is part of the text
    for (std::size_t length : {254u, 255u, 256u, 257u, 5000u}) {
        std::string long_text(length, 'x');
        EXPECT_EQ(format("%s!", long_text.c_str()), long_text + "!") << length;
    }
}

}  // namespace
}  // namespace tallyrun
