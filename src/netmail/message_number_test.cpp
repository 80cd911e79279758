/*
 * Puts small files into temporary directories and checks which message number comes next and which
 * numbers are taken; only an entry's name and whether it is a file matter.
 */
#include "netmail/message_number.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "netmail/taken_numbers.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

struct NumberCase {
    const char* what;
    std::vector<std::string> files;
    int next;
};

TEST(NextMessageNumber, OnePastTheHighestNumberedMessageNeverOne) {
    // The answer is the highest number plus 1, raised to at least 2: 12 gives 13, and 1 gives 2.
    // Names that match but hold no number give 0. The search pattern has room for three
    // characters, so 999.msg gives 1000 although 1000.msg is there.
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
        {"other extensions", {"12.txt", "13.MSGX", "14"}, 2},
        {"hidden files", {".15.msg", ".tallyrun-abc123.tmp"}, 2},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        for (const std::string& name : c.files) {
            test::write_file(dir.file(name), "x");
        }
        RealFileSystem files;
        EXPECT_EQ(next_message_number(files, dir.path()), c.next);
    }
}

TEST(NextMessageNumber, DirectoriesAreNoMessages) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("50.MSG"));
    RealFileSystem files;
    // Counted as a message, the directory would make this 51.
    EXPECT_EQ(next_message_number(files, dir.path()), 2);
}

TEST(MessageNumberTaken, AnyLetterCaseTakesTheNumber) {
    test::TempDir dir;
    test::write_file(dir.file("7.MSG"), "x");
    test::write_file(dir.file("8.msg"), "x");
    TakenNumbers taken;
    EXPECT_TRUE(message_number_taken(taken, dir.path(), 7));
    EXPECT_TRUE(message_number_taken(taken, dir.path(), 8));
    EXPECT_FALSE(message_number_taken(taken, dir.path(), 9));
    // Names have no leading zeros and may pass the three digits the search sees.
    EXPECT_EQ(message_file_name(1234), "1234.msg");
}

}  // namespace
}  // namespace tallyrun
