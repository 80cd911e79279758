/*
 * Checks the exact text that body codes and subject templates expand to. The body cases run on
 * fixed settings and one fixed to name, so that the expected texts can be written out in full.
 * Further tests cover an absent or odd file date, the position passed from one copy to the next,
 * and the cut at the subject's greatest length.
 */
#include "message/body_codes.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/settings.h"
#include "message/message_header.h"

namespace tallyrun {
namespace {

struct CodeFixture {
    Settings settings;
    SegmentFileDate date;
    CodeFixture() {
        settings.own_address_text = "2:2448/44.0";
        settings.sysop_name = "Pat Coordinator";
        settings.recent_max_age = 90;
    }
    // The context refers to the fixture's settings and date, so it must not outlive the fixture.
    BodyCodeContext context() const { return BodyCodeContext{"Zive Vever Riru", settings, date}; }
};

std::string copy_all(const CodeFixture& fixture, std::string_view body) {
    std::size_t position = 0;
    std::string out;
    copy_body_text(body, position, CopyUntil::end, fixture.context(), out);
    return out;
}

TEST(BodyCodes, EveryCodeWritesItsText) {
    CodeFixture fixture;
    fixture.date = segment_file_date_of(LocalTime{1999, 5, 9, 12, 36, 7});
    struct Case {
        const char* body;
        const char* written;
    };
    // In "a%7b%xc" the codes '7' and 'x' are unknown and vanish with their '%', which leaves
    // "abc".
    const std::vector<Case> cases = {
        {"Hello %1,", "Hello Zive,"},
        {"To: %2.", "To: Zive Vever Riru."},
        {"From %3 (%4)", "From 2:2448/44.0 (Pat Coordinator)"},
        {"%5 days", "90 days"},
        {"dated %6.", "dated 9 May 1999."},
        {"100%%", "100%"},
        {"a%7b%xc", "abc"},
        {"ends in %", "ends in "},
        {"\r\nline\r\n", "\r\nline\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(copy_all(fixture, c.body), c.written);
    }
}

TEST(BodyCodes, FileDateTextWithoutADateIsEmpty) {
    CodeFixture fixture;  // no file date taken
    EXPECT_EQ(copy_all(fixture, "[%6]"), "[]");
    // A month outside 1 to 12 shows as "***".
    fixture.date = SegmentFileDate{0, static_cast<std::uint16_t>((20 << 9) | (13 << 5) | 31), true};
    // The date word holds the years since 1980 from bit 9, the month from bit 5 and the day below:
    // 20 gives 2000, 13 is no month and 31 is the day.
    EXPECT_EQ(copy_all(fixture, "%6"), "31 *** 2000");
}

TEST(BodyCodes, CopyingStopsAtTheFirstSplitMarkOnly) {
    CodeFixture fixture;
    const std::string body = "before %1%0middle%0after";
    std::size_t position = 0;
    std::string first;
    EXPECT_TRUE(copy_body_text(body, position, CopyUntil::split_mark, fixture.context(), first));
    EXPECT_EQ(first, "before Zive");
    // "before " takes 7 bytes and the two codes 2 each, so 11 is the first byte behind the mark,
    // where the next copy starts.
    EXPECT_EQ(position, 11u);
    std::string rest;
    EXPECT_FALSE(copy_body_text(body, position, CopyUntil::end, fixture.context(), rest));
    EXPECT_EQ(rest, "middleafter");

    // With no mark the copy runs to the end, and false tells the caller that no second part
    // follows.
    position = 0;
    std::string whole;
    EXPECT_FALSE(copy_body_text("no mark", position, CopyUntil::split_mark, fixture.context(), whole));
    EXPECT_EQ(whole, "no mark");
    EXPECT_EQ(position, 7u);
}

TEST(ExpandSubject, CodesWidthsAndFileNames) {
    struct Case {
        const char* subject_template;
        std::uint16_t node;
        const char* segment_file_name;
        const char* subject;
    };
    // A width only adds zeros and never cuts: "%1F" with node 56 stays "56". In "%3x" the width is
    // read and has no effect, and in "%9" it goes with the unfinished code.
    const std::vector<Case> cases = {
        {"Points of %Z:%N/%F", 56, "", "Points of 1:234/56"},
        {"Node %4F", 5, "", "Node 0005"},
        {"%z:%n/%f %0F %1F", 56, "", "1:234/56 56 56"},
        {"%5N", 56, "", "00234"},
        {"File %L", 56, "/seg/PT0056.TXT", "File /seg/PT0056.TXT"},
        {"File %l", 56, "/seg/PT0056.TXT", "File PT0056.TXT"},
        {"[%L]", 56, "", "[]"},
        {"100%% %_ %3x %9", 56, "", "100% _ x "},
        {"cut at %", 56, "", "cut at "},
        {"cut at %4", 56, "", "cut at "},
        {"", 56, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject_template);
        EXPECT_EQ(expand_subject(c.subject_template, {1, 234, c.node}, c.segment_file_name), c.subject);
    }
}

TEST(ExpandSubject, KeepsRoomForTheNulOfItsField) {
    std::string long_template(100, 's');
    // Plain letters come one at a time, so here the loop itself stops at the limit.
    EXPECT_EQ(expand_subject(long_template, {1, 2, 3}, ""), std::string(SUBJECT_TEXT_MAX, 's'));
    // A long file name expanded near the end is cut as well.
    std::string name(200, 'n');
    // All 200 letters come in a single step, so here only the final cut brings the subject down to
    // size.
    EXPECT_EQ(expand_subject("%L", {1, 2, 3}, name).size(), SUBJECT_TEXT_MAX);
}

}  // namespace
}  // namespace tallyrun
