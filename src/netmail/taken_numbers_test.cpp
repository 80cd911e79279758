/*
 * Checks on real temporary directories that a TakenNumbers object tells which message numbers are
 * held by an entry. The first test puts file_of_number_exists() beside it for the same cases. The
 * others ask once, change the directory through the file system and ask the same object again, so
 * an answer merely remembered from the first question would fail.
 */
#include "netmail/taken_numbers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tallyrun {
namespace {

TEST(TakenNumbers, AnswersForTheFilesThereAtTheStart) {
    test::TempDir dir;
    // Only the plain number followed by .msg in any letter case counts: 010.msg does not take 10,
    // and 11.MSG.bak does not take 11.
    for (const char* name : {"7.MSG", "8.msg", "9.txt", "010.msg", "11.MSG.bak"}) {
        test::write_file(dir.file(name), "x");
    }
    std::filesystem::create_directory(dir.file("12.Msg"));  // any kind of entry holds the name
    TakenNumbers numbers;
    struct Case {
        int number;
        bool taken;
    } cases[] = {{7, true}, {8, true}, {9, false}, {10, false}, {11, false}, {12, true}, {13, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(numbers.taken(dir.path(), c.number), c.taken) << c.number;
        EXPECT_EQ(file_of_number_exists(dir.path(), c.number), c.taken) << c.number;
    }
}

TEST(TakenNumbers, FollowsWhatOtherProgramsChangeMeanwhile) {
    test::TempDir dir;
    test::write_file(dir.file("7.MSG"), "x");
    TakenNumbers numbers;
    ASSERT_TRUE(numbers.taken(dir.path(), 7));
    ASSERT_FALSE(numbers.taken(dir.path(), 12));

    test::write_file(dir.file("12.mSg"), "a tosser's message");
    test::write_file(dir.file("incoming.tmp"), "renamed into place");
    // 14.MSG is never created under that name, so this covers a message that appears by renaming
    // alone.
    std::filesystem::rename(dir.file("incoming.tmp"), dir.file("14.MSG"));
    std::filesystem::remove(dir.file("7.MSG"));
    EXPECT_TRUE(numbers.taken(dir.path(), 12));
    EXPECT_TRUE(numbers.taken(dir.path(), 14));
    EXPECT_FALSE(numbers.taken(dir.path(), 7));
    EXPECT_FALSE(numbers.taken(dir.path(), 13));
}

TEST(TakenNumbers, ADirectoryPutInThePlaceOfTheOneWatchedIsStillAnswered) {
    test::TempDir parent;
    const std::string netmail = parent.file("netmail/");
    std::filesystem::create_directory(netmail);
    TakenNumbers numbers;
    ASSERT_FALSE(numbers.taken(netmail, 20));
    // The first directory lives on under another name. An object still tied to it would see 21.msg
    // and miss 20.MSG.
    std::filesystem::rename(parent.file("netmail"), parent.file("old"));
    std::filesystem::create_directory(netmail);
    test::write_file(netmail + "20.MSG", "x");
    test::write_file(parent.file("old/21.msg"), "x");
    EXPECT_TRUE(numbers.taken(netmail, 20));
    EXPECT_FALSE(numbers.taken(netmail, 21));

    test::TempDir other;
    test::write_file(other.file("21.msg"), "x");
    EXPECT_TRUE(numbers.taken(other.path(), 21));
    EXPECT_FALSE(numbers.taken(other.path(), 20));
}

}  // namespace
}  // namespace tallyrun
