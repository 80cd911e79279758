/*
 * Drives MessageFile through create, write, close and then name_as or discard in temporary
 * directories, and judges the outcome by the names and bytes left there. Where a rule holds for
 * both kinds of temporary, the test loops over them and accepts a hidden file if the file system
 * has no unnamed ones. Tests that need naming by descriptor are skipped there; they set a linker
 * before name_as, to pick one kernel call or to play its failure.
 */
#include "netmail/message_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "support/temp_dir.h"
#include "support/unnamed_files.h"

namespace tallyrun {
namespace {

using Temporary = MessageFile::Temporary;

const Temporary BOTH_KINDS[] = {Temporary::unnamed, Temporary::hidden};

const char* name_of(Temporary kind) { return kind == Temporary::unnamed ? "unnamed" : "hidden"; }

// Sorted because a directory is iterated in no fixed order; dot files are listed too, so a
// leftover temporary shows up as an extra name.
std::vector<std::string> names_in(const test::TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Creates a file of the kind; the unnamed kind must be had where this file
// system has unnamed files.
void create_of_kind(MessageFile& file, const test::TempDir& dir, Temporary kind) {
    file.choose(kind);
    ASSERT_TRUE(file.create(dir.path()));
    Temporary expected = kind == Temporary::unnamed && !test::unnamed_files_work(dir.path()) ? Temporary::hidden
                                                                                             : kind;
    ASSERT_EQ(file.temporary(), expected);
    EXPECT_EQ(file.temporary_path().empty(), expected == Temporary::unnamed);
}

TEST(MessageFile, NamingNeverReplacesAnExistingFile) {
    for (Temporary kind : BOTH_KINDS) {
        SCOPED_TRACE(name_of(kind));
        test::TempDir dir;
        test::write_file(dir.file("5.msg"), "kept");
        MessageFile file;
        create_of_kind(file, dir, kind);
        ASSERT_TRUE(file.write("new message"));
        ASSERT_TRUE(file.close());
        // A refused name leaves the finished bytes in the open descriptor or under the temporary
        // path, so the same object can be named again without rewriting.
        EXPECT_EQ(file.name_as(dir.file("5.msg")), MessageFile::Naming::taken);
        EXPECT_EQ(test::read_file(dir.file("5.msg")), "kept");

        EXPECT_EQ(file.name_as(dir.file("6.msg")), MessageFile::Naming::named);
        EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"5.msg", "6.msg"}));
        // Naming has already given up the descriptor and the temporary path, so discard() has
        // nothing left to close or unlink.
        file.discard();  // a named file stays
        EXPECT_EQ(test::read_file(dir.file("6.msg")), "new message");
    }
}

TEST(MessageFile, GetsTheUsualPermissions) {
    for (Temporary kind : BOTH_KINDS) {
        // The mask works when the file is created, and linking or renaming keeps the mode: 022
        // gives 0644 and 027 gives 0640. The trace prints the masks in decimal, as 18 and 23.
        for (mode_t mask : {mode_t{022}, mode_t{027}}) {
            SCOPED_TRACE(std::string(name_of(kind)) + " umask " + std::to_string(mask));
            test::TempDir dir;
            mode_t previous = umask(mask);
            MessageFile file;
            create_of_kind(file, dir, kind);
            umask(previous);
            ASSERT_TRUE(file.close());
            ASSERT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::named);
            struct stat info {};
            ASSERT_EQ(stat(dir.file("2.msg").c_str(), &info), 0);
            // Not only the owner's, as a bare temporary file would be.
            EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
        }
    }
}

TEST(MessageFile, DiscardedOrDestroyedLeavesNothing) {
    for (Temporary kind : BOTH_KINDS) {
        SCOPED_TRACE(name_of(kind));
        test::TempDir dir;
        {
            // This scope ends with the file still open and its four bytes only in the buffer, so
            // the destructor has to clean up.
            MessageFile file;
            create_of_kind(file, dir, kind);
            ASSERT_TRUE(file.write("half"));
            // Only a hidden file is there to see meanwhile.
            EXPECT_EQ(std::filesystem::is_empty(dir.path()), file.temporary() == Temporary::unnamed);
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

        MessageFile file;
        create_of_kind(file, dir, kind);
        ASSERT_TRUE(file.write("whole"));
        ASSERT_TRUE(file.close());
        EXPECT_FALSE(file.is_open());
        // close() keeps an unnamed file's descriptor for the naming, so even a closed file has
        // something to release here.
        file.discard();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        EXPECT_FALSE(file.write("after"));
        EXPECT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::failed);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(MessageFile, EachOfTheKernelsWaysOfNamingRefusesAnExistingName) {
    // A chosen linker is used alone, without the usual step from the first way to the second.
    const MessageFile::Linker linkers[] = {MessageFile::link_by_descriptor_itself, MessageFile::link_through_proc};
    for (MessageFile::Linker linker : linkers) {
        SCOPED_TRACE(linker == MessageFile::link_through_proc ? "through /proc" : "by the descriptor itself");
        test::TempDir dir;
        if (!test::unnamed_files_work(dir.path())) {
            GTEST_SKIP() << "no unnamed files on this file system";
        }
        test::write_file(dir.file("2.msg"), "kept");
        MessageFile file;
        file.choose_linker(linker);
        ASSERT_TRUE(file.create(dir.path()));
        ASSERT_TRUE(file.write("new message"));
        ASSERT_TRUE(file.close());
        EXPECT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::taken);
        // A refusal with ENOENT, EACCES or EPERM makes name_as move the bytes to a hidden file,
        // which changes the kind. The taken answer above holds either way, as the rename refuses
        // an existing name too.
        if (file.temporary() == Temporary::hidden) {
            GTEST_SKIP() << "the kernel refuses this way to this process";  // the bytes went to a hidden file
        }
        EXPECT_EQ(file.name_as(dir.file("3.msg")), MessageFile::Naming::named);
        EXPECT_EQ(test::read_file(dir.file("2.msg")), "kept");
        EXPECT_EQ(test::read_file(dir.file("3.msg")), "new message");
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"2.msg", "3.msg"}));
    }
}

// ENOENT is one of the answers on which name_as copies the bytes to a hidden file; it reads errno,
// so the linker must set it.
int refuse_with_enoent(int, const char*) {
    errno = ENOENT;  // as linkat answers where /proc is not mounted
    return -1;
}

// EIO means neither a taken name nor a refused way, so name_as fails at once without copying.
int fail_with_eio(int, const char*) {
    errno = EIO;
    return -1;
}

TEST(MessageFile, WhereNoFileIsNamedByItsDescriptorTheBytesGoToAHiddenFile) {
    test::TempDir dir;
    if (!test::unnamed_files_work(dir.path())) {
        GTEST_SKIP() << "no unnamed files on this file system";
    }
    test::write_file(dir.file("2.msg"), "kept");
    MessageFile file;
    file.choose_linker(refuse_with_enoent);
    ASSERT_TRUE(file.create(dir.path()));
    ASSERT_EQ(file.temporary(), Temporary::unnamed);
    // More than one buffer and one chunk of the copy.
    std::string text;
    // At least 3 * 65536 + 17 = 196625 bytes, so the copy needs three full chunks and a short
    // fourth. The line numbers make a lost, repeated or swapped chunk visible.
    for (int i = 0; text.size() < 3 * MessageFile::BUFFER_SIZE + 17; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(file.write(text));
    ASSERT_TRUE(file.close());
    // The bytes are copied before the rename finds the name in use, so the kind changes although
    // nothing was named; the second name_as only renames.
    EXPECT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::taken);
    EXPECT_EQ(file.temporary(), Temporary::hidden);
    EXPECT_EQ(file.name_as(dir.file("3.msg")), MessageFile::Naming::named);
    EXPECT_EQ(test::read_file(dir.file("2.msg")), "kept");
    EXPECT_EQ(test::read_file(dir.file("3.msg")), text);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"2.msg", "3.msg"}));

    // The next file is a hidden one from the start.
    ASSERT_TRUE(file.create(dir.path()));
    // The refusal is remembered because the directory is the same; create() forgets it for another
    // one.
    EXPECT_EQ(file.temporary(), Temporary::hidden);
    file.discard();
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"2.msg", "3.msg"}));
}

TEST(MessageFile, ALinkThatFailsOtherwiseFailsTheNamingAndLeavesNothing) {
    test::TempDir dir;
    if (!test::unnamed_files_work(dir.path())) {
        GTEST_SKIP() << "no unnamed files on this file system";
    }
    MessageFile file;
    file.choose_linker(fail_with_eio);
    ASSERT_TRUE(file.create(dir.path()));
    ASSERT_TRUE(file.write("whole"));
    ASSERT_TRUE(file.close());
    EXPECT_EQ(file.name_as(dir.file("2.msg")), MessageFile::Naming::failed);
    file.discard();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(MessageFile, ADirectoryThatTakesNoFilesFailsBothKinds) {
    for (Temporary kind : BOTH_KINDS) {
        SCOPED_TRACE(name_of(kind));
        test::TempDir dir;
        test::write_file(dir.file("plain"), "a file");
        MessageFile file;
        file.choose(kind);
        // One path lies below a plain file, the other below nothing. Only EEXIST and EINTR make
        // create_hidden try another name, so both fail on its first attempt.
        EXPECT_FALSE(file.create(dir.file("plain/")));
        EXPECT_FALSE(file.create(dir.file("missing/")));
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"plain"});
    }
}

}  // namespace
}  // namespace tallyrun
