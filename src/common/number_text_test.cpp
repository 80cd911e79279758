#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tallyrun {
namespace {

// What printf itself writes for one conversion: the appends are held to it.
template <typename Value>
std::string printed(const char* conversion, int width, Value value) {
    // 64 bytes are ample: the values have at most 11 characters and the widths used here go up to
    // 9.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, conversion, width, value);
    return buffer;
}

// Takes the append as a parameter, so one helper serves the three decimal functions, which share
// the order text, value, width.
template <typename Append, typename Value>
std::string appended(Append append, Value value, int width) {
    std::string out = "x";  // appended, never replaced
    append(out, value, width);
    return out;
}

// Every value here fits an int, because the test narrows it for "%d". The lowest one is written as
// a difference, since 2147483648 is no int literal.
constexpr std::int64_t SIGNED_VALUES[] = {0,     1,     7,          9,  10, 99,  100, 999,    1000,
                                          32767, 65535, 2147483647, -1, -7, -10, -99, -32768, -2147483647 - 1};
constexpr std::uint64_t UNSIGNED_VALUES[] = {0, 1, 9, 10, 56, 99, 100, 4095, 65535, 4294967295u};
constexpr int WIDTHS[] = {0, 1, 2, 3, 4, 5, 9};

TEST(NumberText, DecimalsAreWhatPrintfWrites) {
    for (int width : WIDTHS) {
        for (std::int64_t value : SIGNED_VALUES) {
            const int as_int = static_cast<int>(value);
            EXPECT_EQ(appended(append_zero_padded, value, width), printed("x%0*d", width, as_int))
                << value << " width " << width;
            EXPECT_EQ(appended(append_blank_padded, value, width), printed("x%*d", width, as_int))
                << value << " width " << width;
        }
        for (std::uint64_t value : UNSIGNED_VALUES) {
            const unsigned as_unsigned = static_cast<unsigned>(value);
            EXPECT_EQ(appended(append_unsigned, value, width), printed("x%0*u", width, as_unsigned))
                << value << " width " << width;
        }
    }
}

TEST(NumberText, TheWidestValuesKeepAllTheirDigits) {
    std::string out;
    append_unsigned(out, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(out, "18446744073709551615");
    out.clear();
    // The number has 19 digits and a sign, so width 21 leaves room for exactly one zero, placed
    // behind the sign.
    append_zero_padded(out, std::numeric_limits<std::int64_t>::min(), 21);
    EXPECT_EQ(out, "-09223372036854775808");
}

TEST(NumberText, HexIsFourLowerCaseDigits) {
    for (unsigned value : {0x0u, 0x1u, 0xabu, 0x6553u, 0xf100u, 0xffffu}) {
        std::string out;
        append_hex4(out, static_cast<std::uint16_t>(value));
        // With the width 4 passed in, "%0*x" is the same conversion as "%04x".
        EXPECT_EQ(out, printed("%0*x", 4, value)) << value;
    }
}

// The forms that write into a buffer, at every length a 32-bit value can
// have (each power of ten and the values beside it) and at paddings that
// the messages ask for, beside what printf writes; a padding wider than
// the appends' own buffer as well.
TEST(NumberText, WrittenInPlaceAsPrintfWrites) {
    std::vector<std::uint32_t> values = {0, 65535, 4294967295u};
    for (std::uint64_t power = 1; power <= 1000000000; power *= 10) {
        values.push_back(static_cast<std::uint32_t>(power - 1));
        values.push_back(static_cast<std::uint32_t>(power));
        values.push_back(static_cast<std::uint32_t>(power + 1));
    }
    auto written = [](auto put) {
        char buffer[64];
        return std::string(buffer, put(buffer));
    };
    for (std::uint32_t value : values) {
        EXPECT_EQ(written([&](char* at) { return put_decimal(at, value) - at; }), printed("%*u", 0, value)) << value;
        EXPECT_EQ(written([&](char* at) { return put_hex8(at, value) - at; }), printed("%0*x", 8, value)) << value;
        for (int width : {0, 1, 3, 11, 20}) {
            const std::int64_t as_signed = value;
            EXPECT_EQ(written([&](char* at) { return put_zero_padded(at, as_signed, width) - at; }),
                      printed("%0*lld", width, static_cast<long long>(as_signed)))
                << value << " width " << width;
            EXPECT_EQ(written([&](char* at) { return put_blank_padded(at, -as_signed, width) - at; }),
                      printed("%*lld", width, static_cast<long long>(-as_signed)))
                << value << " width " << width;
        }
    }
    for (int width : {32, 33, 60}) {
        EXPECT_EQ(appended(append_zero_padded, -42, width), printed("x%0*d", width, -42)) << width;
        EXPECT_EQ(appended(append_blank_padded, 42, width), printed("x%*d", width, 42)) << width;
    }
}

// The text of the address written last is kept: the same address again,
// another, and the first once more each get their own text and length.
TEST(NumberText, NodeAddressesOneAfterAnother) {
    const std::vector<std::pair<NodeAddress, std::string>> addresses = {
        {{2, 2801, 5}, "2:2801/5"},   {{2, 2801, 5}, "2:2801/5"},
        {{65535, 65535, 65535}, "65535:65535/65535"}, {{0, 0, 0}, "0:0/0"},
        {{2, 2801, 5}, "2:2801/5"},   {{2, 2801, 50}, "2:2801/50"},
    };
    for (const auto& [address, text] : addresses) {
        char buffer[NODE_ADDRESS_TEXT_MAX];
        EXPECT_EQ(std::string(buffer, put_node_address(buffer, address)), text);
        std::string out = "x";
        append_node_address(out, address);
        EXPECT_EQ(out, "x" + text);
    }
}

}  // namespace
}  // namespace tallyrun
