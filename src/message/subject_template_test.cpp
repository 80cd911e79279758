#include "message/subject_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/message_header.h"

namespace tallyrun {
namespace {

// One template taken apart once serves message after message: each gets
// the numbers of its own destination, whether the address is written as
// one piece ("%Z:%N/%F") or number by number.
TEST(SubjectTemplate, EachMessageGetsItsOwnDestination) {
    struct Case {
        NodeAddress destination;
        const char* joined;  // of "Points of %Z:%N/%F!"
        const char* apart;   // of "%z:%n/%f %3Z:%N/%F %2N"
    };
    const std::vector<Case> cases = {
        {{1, 234, 56}, "Points of 1:234/56!", "1:234/56 001:234/56 234"},
        {{1, 234, 56}, "Points of 1:234/56!", "1:234/56 001:234/56 234"},
        {{2, 2801, 0}, "Points of 2:2801/0!", "2:2801/0 002:2801/0 2801"},
        {{65535, 65535, 65535}, "Points of 65535:65535/65535!", "65535:65535/65535 65535:65535/65535 65535"},
        {{0, 7, 9}, "Points of 0:7/9!", "0:7/9 000:7/9 07"},
        {{1, 234, 56}, "Points of 1:234/56!", "1:234/56 001:234/56 234"},
    };
    const SubjectTemplate joined("Points of %Z:%N/%F!");
    const SubjectTemplate apart("%z:%n/%f %3Z:%N/%F %2N");
    std::string subject = "left from before";
    for (const Case& c : cases) {
        joined.expand(subject, c.destination, "");
        EXPECT_EQ(subject, c.joined);
        apart.expand(subject, c.destination, "");
        EXPECT_EQ(subject, c.apart);
    }
}

// The subject is cut where its field ends, also within the address or a
// file name that begins before that.
TEST(SubjectTemplate, CutAtTheFieldWithinAnAddressOrAName) {
    const std::string lead(SUBJECT_TEXT_MAX - 6, 's');
    std::string subject;
    SubjectTemplate(lead + "%Z:%N/%F").expand(subject, {65535, 65535, 65535}, "");
    EXPECT_EQ(subject, lead + "65535:");
    SubjectTemplate(lead + "%4F%L").expand(subject, {1, 2, 3}, "/seg/PT0056.TXT");
    EXPECT_EQ(subject, lead + "0003/s");
    SubjectTemplate(std::string(SUBJECT_TEXT_MAX - 1, 's') + "%5N").expand(subject, {1, 2, 3}, "");
    EXPECT_EQ(subject, std::string(SUBJECT_TEXT_MAX - 1, 's') + "0");
}

TEST(SubjectTemplate, KnowsTheTextItWasMadeFrom) {
    const SubjectTemplate made("Points of %Z:%N/%F");
    EXPECT_TRUE(made.made_from("Points of %Z:%N/%F"));
    EXPECT_FALSE(made.made_from("Points of %Z:%N/%F "));
    EXPECT_FALSE(made.made_from(""));
    EXPECT_TRUE(SubjectTemplate().made_from(""));
}

}  // namespace
}  // namespace tallyrun
