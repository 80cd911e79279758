/*
 * Checks which file names count as numbered messages and which number follows from a listing. Both
 * tables pair an input with its expected result, and the listings are built in memory.
 */
#include "message/message_number.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/listings.h"

namespace tallyrun {
namespace {

TEST(MessageNumberOf, DigitsOnlyAndTheExtensionMsgInAnyCase) {
    struct Case {
        const char* name;
        int number;
    } cases[] = {
        {"7.msg", 7},         {"12.MSG", 12}, {"012.Msg", 12},   {"0.MSG", 0},   {"32767.msg", 32767},
        {"99999.MSG", 99999},  // five digits are read; no message is given such a number
        {"123456.MSG", -1},   {"A.MSG", -1},  {"1A.MSG", -1},    {".MSG", -1},   {"7", -1},
        {"7.", -1},           {"7.txt", -1},  {"7.MSG.BAK", -1}, {"7.MSGX", -1}, {" 7.MSG", -1},
        {"-7.MSG", -1},       {"+7.msg", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_number_of(c.name), c.number) << c.name;
    }
    // The number is written without padding and may exceed the three characters that the
    // next-number search matches.
    EXPECT_EQ(message_file_name(1234), "1234.msg");
}

struct NumberCase {
    const char* what;
    std::vector<std::string> files;
    int next;
};

TEST(NextMessageNumber, OnePastTheHighestNumberedMessageNeverOne) {
    const std::vector<NumberCase> cases = {
        {"empty directory", {}, 2},
        {"only 0.MSG", {"0.MSG"}, 2},
        {"only 1.msg, the tosser's mark", {"1.msg"}, 2},
        {"1, 7 and 12 in mixed case", {"1.MSG", "7.msg", "12.Msg"}, 13},
        {"only a name that is no number", {"A.MSG"}, 0},
        {"a name that is no number beside a numbered one", {"A.MSG", "5.msg"}, 6},
        {"digits and letters", {"1A.MSG"}, 0},
        {"four digits are not seen", {"1000.MSG"}, 2},
        {"three digits", {"999.msg", "1000.msg"}, 1000},
        {"leading zeros", {"012.msg"}, 13},
        {"other extensions", {"12.txt", "13.MSGX", "14"}, 2},
        {"hidden files", {".15.msg", ".tallyrun-abc123.tmp", ".tallyrun-77-0.tmp"}, 2},
    };
    for (const NumberCase& c : cases) {
        // Adds the case's description to a failure, which would otherwise show only the two
        // numbers.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(next_message_number(test::listing_of_files(c.files)), c.next);
    }
}

// The search looks at the entries and not at the listing's status, so an unreadable directory also
// gives 2. MessageWriter::start_walk therefore tests the status first and returns 0 for it.
TEST(NextMessageNumber, DirectoriesAreNoMessages) {
    using K = FileKind;
    EXPECT_EQ(next_message_number(test::listing_of({{"50.MSG", K::directory}, {"51.MSG", K::other}})), 2);
    // A directory that is missing or cannot be read lists nothing.
    EXPECT_EQ(next_message_number(DirectoryListing{FileStatus::unreadable, {}}), 2);
}

}  // namespace
}  // namespace tallyrun
