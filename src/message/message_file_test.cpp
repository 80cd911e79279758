#include "message/message_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/real_file_system.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

constexpr int PROCESS = 4242;

std::vector<std::string> names_in(const test::TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(MessageFile, NamingNeverReplacesAnExistingFile) {
    test::TempDir dir;
    test::write_file(dir.file("5.msg"), "kept");
    RealFileSystem files;
    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create(dir.path()));
    EXPECT_EQ(file.temporary_path(), dir.file(".tallyrun-4242-0.tmp"));
    ASSERT_TRUE(file.write("new message"));
    ASSERT_TRUE(file.close());
    EXPECT_EQ(file.name_as(dir.file("5.msg")), MessageFile::Naming::taken);
    EXPECT_EQ(test::read_file(dir.file("5.msg")), "kept");

    EXPECT_EQ(file.name_as(dir.file("6.msg")), MessageFile::Naming::named);
    EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"5.msg", "6.msg"}));
    EXPECT_TRUE(file.temporary_path().empty());
    file.discard();  // a named file stays
    EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
}

TEST(MessageFile, GetsTheUsualPermissions) {
    for (mode_t mask : {mode_t{022}, mode_t{027}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        test::TempDir dir;
        RealFileSystem files;
        mode_t previous = umask(mask);
        MessageFile file(files, PROCESS);
        ASSERT_TRUE(file.create(dir.path()));
        umask(previous);
        ASSERT_TRUE(file.close());
        ASSERT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::named);
        struct stat info {};
        ASSERT_EQ(stat(dir.file("2.msg").c_str(), &info), 0);
        // Not only the owner's, as a bare temporary file would be.
        EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
    }
}

TEST(MessageFile, DiscardedOrDestroyedLeavesNothing) {
    test::TempDir dir;
    RealFileSystem files;
    {
        MessageFile file(files, PROCESS);
        ASSERT_TRUE(file.create(dir.path()));
        ASSERT_TRUE(file.write("half"));
        // Only the hidden file is there to see meanwhile.
        EXPECT_EQ(names_in(dir), std::vector<std::string>{".tallyrun-4242-0.tmp"});
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create(dir.path()));
    ASSERT_TRUE(file.write("whole"));
    ASSERT_TRUE(file.close());
    EXPECT_FALSE(file.is_open());
    file.discard();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_FALSE(file.write("after"));
    EXPECT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::failed);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(MessageFile, ADirectoryThatTakesNoFilesFailsTheCreate) {
    test::TempDir dir;
    test::write_file(dir.file("plain"), "a file");
    RealFileSystem files;
    MessageFile file(files, PROCESS);
    EXPECT_FALSE(file.create(dir.file("plain/")));
    EXPECT_FALSE(file.create(dir.file("missing/")));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plain"});
}

TEST(MessageFile, ANameOfThisProcessLeftByAnEarlierOneIsPassedOver) {
    // A killed process of the same number left its file; it is not this
    // process's to remove, and it is never written into.
    test::FakeFileSystem files;
    files.add_file("netmail/.tallyrun-4242-0.tmp", "left");
    files.add_directory("netmail/.tallyrun-4242-1.tmp");
    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create("netmail/"));
    EXPECT_EQ(file.temporary_path(), "netmail/.tallyrun-4242-2.tmp");
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.close());
    ASSERT_EQ(file.name_as("netmail/2.msg"), MessageFile::Naming::named);
    EXPECT_EQ(files.contents("netmail/.tallyrun-4242-0.tmp"), "left");
    EXPECT_EQ(files.contents("netmail/2.msg"), "new");

    // The next message starts from the name that served last.
    ASSERT_TRUE(file.create("netmail/"));
    EXPECT_EQ(file.temporary_path(), "netmail/.tallyrun-4242-2.tmp");
}

TEST(MessageFile, AMessageReachesTheFileSystemInOneWrite) {
    test::FakeFileSystem files;
    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create(""));
    ASSERT_TRUE(file.write("header "));
    ASSERT_TRUE(file.write("and text"));
    // Nothing is written before the close: a half message is never there
    // to be read, even under the hidden name.
    EXPECT_EQ(files.contents(".tallyrun-4242-0.tmp"), "");
    ASSERT_TRUE(file.close());
    EXPECT_EQ(files.contents(".tallyrun-4242-0.tmp"), "header and text");

    // Past the buffer the bytes go out as they come.
    ASSERT_TRUE(file.create(""));
    const std::string large(MessageFile::BUFFER_SIZE + 1, 'x');
    ASSERT_TRUE(file.write("head"));
    ASSERT_TRUE(file.write(large));
    EXPECT_EQ(files.contents(".tallyrun-4242-0.tmp"), "head" + large);
}

TEST(MessageFile, EveryFailureLeavesNothingOfTheFile) {
    struct Case {
        const char* what;
        void (*fault)(test::FakeFileSystem& files);
        bool created, closed;
    } cases[] = {
        {"a create that fails", [](test::FakeFileSystem& files) { files.fail_create("netmail"); }, false, false},
        {"a full disk", [](test::FakeFileSystem& files) { files.fill_disk_after(3); }, true, false},
        {"a close that reports an error", [](test::FakeFileSystem& files) { files.fail_close("netmail"); }, true,
         false},
        {"a rename that fails", [](test::FakeFileSystem& files) { files.fail_rename_to("netmail/2.msg"); }, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeFileSystem files;
        files.add_directory("netmail");
        c.fault(files);
        MessageFile file(files, PROCESS);
        ASSERT_EQ(file.create("netmail/"), c.created);
        if (c.created) {
            ASSERT_TRUE(file.write("a whole message"));
            ASSERT_EQ(file.close(), c.closed);
        }
        if (c.closed) {
            EXPECT_EQ(file.name_as("netmail/2.msg"), MessageFile::Naming::failed);
            EXPECT_FALSE(file.temporary_path().empty());
            file.discard();
        }
        EXPECT_TRUE(file.temporary_path().empty());
        EXPECT_TRUE(files.list_directory("netmail").entries.empty());
    }
}

}  // namespace
}  // namespace tallyrun
