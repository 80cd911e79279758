#include "message/message_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Each test on a real directory runs both ways of publishing: unnamed files
// where the file system has them, and the hidden temporary that serves
// where it has not.
class RealMessageFile : public testing::TestWithParam<RealFileSystem::Publishing> {
protected:
    bool unnamed() const { return files.publishes_unnamed(); }
    // What the directory shows while a message of this process is written
    // (before anything else is there).
    std::vector<std::string> while_written() const {
        if (unnamed()) {
            return {};
        }
        return {".tallyrun-4242-0.tmp"};
    }

    RealFileSystem files{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(BothWays, RealMessageFile,
                         testing::Values(RealFileSystem::Publishing::unnamed_where_possible,
                                         RealFileSystem::Publishing::hidden_temporary),
                         [](const testing::TestParamInfo<RealFileSystem::Publishing>& way) {
                             return way.param == RealFileSystem::Publishing::hidden_temporary
                                        ? std::string("HiddenTemporary")
                                        : std::string("UnnamedWherePossible");
                         });

TEST_P(RealMessageFile, TheWayChosenIsTheOneAsked) {
    test::TempDir dir;
    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create(dir.path()));
    // Unnamed files where asked for and the directory's file system makes
    // them (ext4, tmpfs, XFS, Btrfs; not every overlay or network one).
    const bool system_has_them = test::publishes_unnamed_files_in(dir.path());
    EXPECT_EQ(unnamed(), system_has_them && GetParam() == RealFileSystem::Publishing::unnamed_where_possible);
    EXPECT_EQ(names_in(dir), while_written());
}

TEST_P(RealMessageFile, NamingNeverReplacesAnExistingFile) {
    test::TempDir dir;
    test::write_file(dir.file("5.msg"), "kept");
    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create(dir.path()));
    ASSERT_TRUE(file.write("new message"));
    EXPECT_EQ(file.name_as(dir.file("6.msg")), MessageFile::Naming::failed) << "named before it was closed";
    ASSERT_TRUE(file.close());
    EXPECT_EQ(file.name_as(dir.file("5.msg")), MessageFile::Naming::taken);
    EXPECT_EQ(test::read_file(dir.file("5.msg")), "kept");

    EXPECT_EQ(file.name_as(dir.file("6.msg")), MessageFile::Naming::named);
    EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"5.msg", "6.msg"}));
    EXPECT_EQ(file.name_as(dir.file("7.msg")), MessageFile::Naming::failed) << "named twice";
    file.discard();  // a named file stays
    EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
}

TEST_P(RealMessageFile, GetsTheUsualPermissions) {
    for (mode_t mask : {mode_t{022}, mode_t{027}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        test::TempDir dir;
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

TEST_P(RealMessageFile, DiscardedOrDestroyedLeavesNothing) {
    test::TempDir dir;
    {
        MessageFile file(files, PROCESS);
        ASSERT_TRUE(file.create(dir.path()));
        ASSERT_TRUE(file.write("half"));
        ASSERT_TRUE(file.close());
        // At most the hidden file is there to see meanwhile.
        EXPECT_EQ(names_in(dir), while_written());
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

TEST_P(RealMessageFile, ADirectoryThatTakesNoFilesFailsTheCreate) {
    test::TempDir dir;
    test::write_file(dir.file("plain"), "a file");
    MessageFile file(files, PROCESS);
    EXPECT_FALSE(file.create(dir.file("plain/")));
    EXPECT_FALSE(file.create(dir.file("missing/")));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plain"});
    // The way is not chosen by a directory that takes no file at all: the
    // next one chooses as the first create in a fresh directory does.
    ASSERT_TRUE(file.create(dir.path()));
    RealFileSystem fresh{GetParam()};
    MessageFile other(fresh, PROCESS);
    test::TempDir other_dir;
    ASSERT_TRUE(other.create(other_dir.path()));
    EXPECT_EQ(unnamed(), fresh.publishes_unnamed());
}

// The names of the fake directory.
std::vector<std::string> names_in(test::FakeFileSystem& files, const std::string& directory) {
    std::vector<std::string> found;
    for (const DirectoryEntry& entry : files.list_directory(directory).entries) {
        found.push_back(entry.name);
    }
    return found;
}

TEST(MessageFile, ANameOfThisProcessLeftByAnEarlierOneIsPassedOver) {
    // A killed process of the same number left its file; it is not this
    // process's to remove, and it is never written into.
    test::FakeFileSystem files;
    files.add_file("netmail/.tallyrun-4242-0.tmp", "left");
    files.add_directory("netmail/.tallyrun-4242-1.tmp");
    MessageFile file(files, PROCESS);
    ASSERT_TRUE(file.create("netmail/"));
    EXPECT_EQ(names_in(files, "netmail"),
              (std::vector<std::string>{".tallyrun-4242-0.tmp", ".tallyrun-4242-1.tmp", ".tallyrun-4242-2.tmp"}));
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.close());
    ASSERT_EQ(file.name_as("netmail/2.msg"), MessageFile::Naming::named);
    EXPECT_EQ(files.contents("netmail/.tallyrun-4242-0.tmp"), "left");
    EXPECT_EQ(files.contents("netmail/2.msg"), "new");

    // The next message starts from the name that served last.
    ASSERT_TRUE(file.create("netmail/"));
    EXPECT_EQ(files.contents("netmail/.tallyrun-4242-2.tmp"), "");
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

// Bytes handed over whole are the file's as if copied: first into the
// empty buffer, then behind what it holds, and past the buffer's size out
// at once; the caller's text is left empty every time, and nothing goes
// to a file that is not open.
TEST(MessageFile, BytesHandedOverWholeKeepTheirPlace) {
    test::FakeFileSystem files;
    MessageFile file(files, PROCESS);
    std::string text = "bytes for a closed file";
    EXPECT_FALSE(file.write_taking(text));
    ASSERT_TRUE(file.create(""));
    text = "header ";
    ASSERT_TRUE(file.write_taking(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(file.write("lines "));
    text = "tail";
    ASSERT_TRUE(file.write_taking(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(files.contents(".tallyrun-4242-0.tmp"), "");
    ASSERT_TRUE(file.close());
    EXPECT_EQ(files.contents(".tallyrun-4242-0.tmp"), "header lines tail");

    ASSERT_TRUE(file.create(""));
    const std::string large(MessageFile::BUFFER_SIZE + 1, 'x');
    text = large;
    ASSERT_TRUE(file.write_taking(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(files.contents(".tallyrun-4242-0.tmp"), large);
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
        {"a rename that fails", [](test::FakeFileSystem& files) { files.fail_rename_to("netmail/2.msg"); }, true, true},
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
            EXPECT_EQ(names_in(files, "netmail"), std::vector<std::string>{".tallyrun-4242-0.tmp"});
            file.discard();
        }
        EXPECT_TRUE(files.list_directory("netmail").entries.empty());
    }
}

}  // namespace
}  // namespace tallyrun
