#include "message/character_set.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tallyrun {
namespace {

TEST(CharacterSet, TextBytesTellAsciiStrictUtf8AndOtherSets) {
    const struct {
        std::string text;
        TextBytes expected;
    } cases[] = {
        {"", TextBytes::ascii},
        {"Hello %1,\r\n\x01PID: x\r\n\x7f", TextBytes::ascii},
        {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", TextBytes::utf8},  // "Привет"
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xae \xf4\x8f\xbf\xbf", TextBytes::utf8},
        {"\xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80", TextBytes::utf8},  // edges that are valid
        // "Анна Оберова" in code page 866, and in Windows-1251.
        {"\x80\xad\xad\xa0 \x8e\xa1\xa5\xe0\xae\xa2\xa0", TextBytes::other_8bit},
        {"\xc0\xed\xed\xe0", TextBytes::other_8bit},
        {"\xc3", TextBytes::other_8bit},              // cut short at the end
        {"\xe2\x82 x", TextBytes::other_8bit},        // cut short inside
        {"\xc0\xaf", TextBytes::other_8bit},          // overlong '/'
        {"\xe0\x9f\xbf", TextBytes::other_8bit},      // overlong below U+0800
        {"\xf0\x8f\xbf\xbf", TextBytes::other_8bit},  // overlong below U+10000
        {"\xed\xa0\x80", TextBytes::other_8bit},      // a surrogate
        {"\xf4\x90\x80\x80", TextBytes::other_8bit},  // above U+10FFFF
        {"\xf5\x80\x80\x80", TextBytes::other_8bit},
        {"\x80", TextBytes::other_8bit},  // a continuation byte alone
        {"\xff\xfe", TextBytes::other_8bit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_bytes(c.text), c.expected) << c.text;
    }
}

// The plain bytes before the first 8-bit one are passed over eight at a
// time: what follows them is judged as anywhere else, also a sequence
// that begins inside such a group and ends after it.
TEST(CharacterSet, EightBitBytesAfterLongPlainRuns) {
    const std::vector<std::pair<std::string, TextBytes>> cases = {
        {"Anna Oberova", TextBytes::ascii},
        {"12345678", TextBytes::ascii},
        {"12345678\xc3\xa9", TextBytes::utf8},
        {"1234567\xc3\xa9 and more text", TextBytes::utf8},
        {"Anna Oberova \xc0\xed", TextBytes::other_8bit},
        {"1234567812345678123456\xe2\x82", TextBytes::other_8bit},
        {"12345678\xc3\xa9 \xff", TextBytes::other_8bit},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text_bytes(text), expected) << text;
    }
}

TEST(CharacterSet, ABodyNamesItsOwnSetByACHRSLineOfItsOwn) {
    const struct {
        std::string body;
        BodyCharacterSet expected;
    } cases[] = {
        {"Hello %1,\r\n", BodyCharacterSet::ascii},
        {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 %1\r\n", BodyCharacterSet::utf8},
        {"\x8f\xe0\xa8\xa2\xa5\xe2 %1\r\n", BodyCharacterSet::unknown},
        {"\x01"
         "CHRS: CP866 2\r\n\x8f\xe0\xa8\xa2\xa5\xe2\r\n",
         BodyCharacterSet::declared},
        {"\x01"
         "CHRS: UTF-8 4\r\n\xd0\x9f\r\n",
         BodyCharacterSet::declared},
        // Further down, after a line end of either kind, or in pure ASCII.
        {"Hello,\r\n\x01"
         "CHRS: CP866 2\r\n\x8f\r\n",
         BodyCharacterSet::declared},
        {"Hello,\r\x01"
         "CHRS: LATIN-1 2\r",
         BodyCharacterSet::declared},
        // Not a line of its own, or not the kludge byte: no CHRS line.
        {"see \x01"
         "CHRS: CP866 2\r\n\x8f\r\n",
         BodyCharacterSet::unknown},
        {"^ACHRS: CP866 2\r\n\x8f\r\n", BodyCharacterSet::unknown},
        {"\x01"
         "CHRSET CP866\r\n\x8f\r\n",
         BodyCharacterSet::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(body_character_set(c.body), c.expected) << c.body;
    }
}

}  // namespace
}  // namespace tallyrun
