/*
 * Checks the writer against a table of offsets on both sides of UTC, each appended to text already
 * in the string.
 */
#include "common/utc_offset.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyrun {
namespace {

TEST(UtcOffset, IsWrittenAsFourDigitsWithAMinusOnlyWestOfGreenwich) {
    // With -30 the hour part is zero, so the minus cannot come from it.
    const struct {
        int minutes;
        const char* text;
    } cases[] = {
        {0, "0000"},     {180, "0300"}, {-300, "-0500"}, {330, "0530"},  {345, "0545"},
        {-570, "-0930"}, {840, "1400"}, {-720, "-1200"}, {-30, "-0030"}, {59, "0059"},
    };
    for (const auto& c : cases) {
        std::string out = "TZUTC: ";  // appended to, never replaced
        append_utc_offset(out, c.minutes);
        EXPECT_EQ(out, std::string("TZUTC: ") + c.text) << c.minutes;
    }
}

}  // namespace
}  // namespace tallyrun
