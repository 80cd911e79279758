#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>

namespace tallyrun {
namespace {

// What printf itself writes for one conversion: the appends are held to it.
template <typename Value>
std::string printed(const char* conversion, int width, Value value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, conversion, width, value);
    return buffer;
}

template <typename Append, typename Value>
std::string appended(Append append, Value value, int width) {
    std::string out = "x";  // appended, never replaced
    append(out, value, width);
    return out;
}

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
    append_zero_padded(out, std::numeric_limits<std::int64_t>::min(), 21);
    EXPECT_EQ(out, "-09223372036854775808");
}

TEST(NumberText, HexIsFourLowerCaseDigits) {
    for (unsigned value : {0x0u, 0x1u, 0xabu, 0x6553u, 0xf100u, 0xffffu}) {
        std::string out;
        append_hex4(out, static_cast<std::uint16_t>(value));
        EXPECT_EQ(out, printed("%0*x", 4, value)) << value;
    }
}

}  // namespace
}  // namespace tallyrun
