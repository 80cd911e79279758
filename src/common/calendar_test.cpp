/*
 * Runs tables of cases through the date check and the UTC offset parser, then writes offsets out
 * and parses them back.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

#include "common/utc_offset.h"

namespace tallyrun {
namespace {

TEST(Calendar, OnlyDatesTheCalendarHas) {
    // The years 1900 and 2000 cover both century rules: 1900 divides by 100 but not by 400, so it
    // has no 29 February, while 2000 has one.
    const struct {
        LocalTime t;
        bool valid;
    } cases[] = {
        {{2026, 12, 31, 23, 59, 59}, true}, {{2024, 2, 29, 0, 0, 0}, true},  {{2026, 12, 31, 23, 59, 60}, true},
        {{2026, 2, 29, 0, 0, 0}, false},    {{1900, 2, 29, 0, 0, 0}, false}, {{2000, 2, 29, 0, 0, 0}, true},
        {{2026, 4, 31, 0, 0, 0}, false},    {{2026, 13, 1, 0, 0, 0}, false}, {{2026, 0, 1, 0, 0, 0}, false},
        {{2026, 1, 0, 0, 0, 0}, false},     {{2026, 1, 1, 24, 0, 0}, false}, {{2026, 1, 1, 0, 60, 0}, false},
        {{2026, 1, 1, 0, 0, 61}, false},    {{2026, 1, 1, -1, 0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_date_time(c.t), c.valid) << c.t.year << '-' << c.t.month << '-' << c.t.day << ' '
                                                     << c.t.hour << ':' << c.t.minute << ':' << c.t.second;
    }
}

TEST(Calendar, TheOffsetOfATzutcLine) {
    // The result is in minutes, the sign applying to the whole: "-0500" is -(5 * 60) = -300 and
    // "+0530" is 5 * 60 + 30 = 330. Three or five digits, a colon or a second sign give nullopt.
    const struct {
        const char* text;
        std::optional<int> minutes;
    } cases[] = {
        {"0000", 0},          {"0100", 60},        {"-0500", -300},      {"+0530", 330},
        {"2359", 1439},       {"-2359", -1439},    {"2400", std::nullopt}, {"0160", std::nullopt},
        {"100", std::nullopt}, {"01000", std::nullopt}, {"-", std::nullopt}, {"", std::nullopt},
        {"01:00", std::nullopt}, {"--0100", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_utc_offset(c.text), c.minutes) << c.text;
    }
    // Zero, both signs and a part of an hour must survive the round trip.
    for (int minutes : {0, 60, -300, 330, -1439}) {
        std::string text;
        append_utc_offset(text, minutes);
        EXPECT_EQ(parse_utc_offset(text), minutes) << text;
    }
}

}  // namespace
}  // namespace tallyrun
