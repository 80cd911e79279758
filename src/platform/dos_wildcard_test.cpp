/*
 * Runs dos_wildcard_match() over a table of patterns and names, each row a test of its own, so
 * that one failing row does not hide the others.
 */
#include "platform/dos_wildcard.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class DosWildcardTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(DosWildcardTest, Matches) {
    const WildcardCase& c = GetParam();
    // The message names both texts, since the generated test name carries only the row's index.
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.matches) << "pattern " << c.pattern << " against " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DosWildcardTest,
    testing::Values(
        // The message number search.
        WildcardCase{"???.MSG", "1.MSG", true}, WildcardCase{"???.MSG", "12.MSG", true},
        WildcardCase{"???.MSG", "123.msg", true}, WildcardCase{"???.MSG", "1000.MSG", false},
        WildcardCase{"???.MSG", "A.MSG", true}, WildcardCase{"???.MSG", "1.MSGX", false},
        WildcardCase{"???.MSG", "1", false}, WildcardCase{"???.MSG", ".MSG", false},
        // List series with day-number extensions, any letter case.
        WildcardCase{"POINTPL.???", "pointpl.123", true}, WildcardCase{"POINTPL.???", "POINTPL", true},
        WildcardCase{"POINTPL.???", "POINTPL.1234", false}, WildcardCase{"POINTPL.???", "POINTPLX.123", false},
        WildcardCase{"REGION28.???", "Region28.Z28", true},
        // Names without extension.
        WildcardCase{"NODELIST", "nodelist", true}, WildcardCase{"NODELIST", "NODELIST.122", false},
        WildcardCase{"*", "README", true}, WildcardCase{"*", "README.md", false},
        // '*' takes the rest of its component only.
        WildcardCase{"*.*", "anything.txt", true}, WildcardCase{"*.*", "noext", true},
        WildcardCase{"PNT*.TXT", "pnt00123.txt", true}, WildcardCase{"PNT*.TXT", "pnt00123.doc", false},
        WildcardCase{"P*X.TXT", "PABC.TXT", true},
        // '?' inside a name needs a character.
        WildcardCase{"PT????.TXT", "PT0056.TXT", true}, WildcardCase{"PT????.TXT", "PT56.TXT", true},
        WildcardCase{"P?T.TXT", "PT.TXT", false}, WildcardCase{"NODE.???", "node.045", true}));

}  // namespace
}  // namespace tallyrun
