// The file system of a dry run over the real one, in a temporary
// directory: it answers as the real one would and leaves the tree as it was.
#include "platform/dry_run_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

namespace fs = std::filesystem;

// Every name of the tree with its kind, size, time of last change and bytes.
std::map<std::string, std::string> tree_of(const std::string& top) {
    // Snapshots are compared whole, so a file added, removed, rewritten or touched makes two of
    // them differ. The top directory is not an entry of its own iteration, so its own time is not
    // recorded.
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        // A directory has no bytes to read and its size depends on the file system, so it gets a
        // fixed text and 0. The fixture's netmail/2.msg gives its 18 bytes of text, then 18 and
        // the time, parted by bars.
        std::string state = entry.is_directory() ? "dir" : test::read_file(entry.path().string());
        state += '|';
        state += std::to_string(entry.is_directory() ? 0 : entry.file_size());
        state += '|';
        state += std::to_string(entry.last_write_time().time_since_epoch().count());
        tree[entry.path().string()] = state;
    }
    return tree;
}

// Each test gets a fresh tree, and the check that the disk was left alone runs for each when its
// fixture is torn down.
class DryRunFileSystemTest : public testing::Test {
protected:
    DryRunFileSystemTest() {
        fs::create_directory(dir.file("netmail"));
        test::write_file(dir.file("netmail/2.msg"), "an earlier message");
        test::write_file(dir.file("TALLYRUN.LOG"), "an earlier log\n");
        before = tree_of(dir.path());
    }
    // Runs after the test body, whose local files are closed by then, and before the members are
    // destroyed, so the directory is still there to be walked.
    ~DryRunFileSystemTest() override { EXPECT_EQ(tree_of(dir.path()), before); }

    std::string path(const std::string& name) const { return dir.file(name); }

    test::TempDir dir;
    std::map<std::string, std::string> before;
    // Declared before files, which keeps a reference to it, so it is built first and destroyed
    // later.
    RealFileSystem real;
    DryRunFileSystem files{real};
};

TEST_F(DryRunFileSystemTest, AnUnpublishedFileIsPublishedOnlyForTheRun) {
    // The real file system below would make an unnamed file; the dry run
    // never asks it to.
    UnpublishedResult made = files.create_unpublished(path("netmail/"), ".tallyrun-1-0.tmp");
    ASSERT_EQ(made.status, CreateResult::Status::created);
    EXPECT_TRUE(made.file->write("a message"));
    EXPECT_TRUE(made.file->complete());
    // A taken name is found before anything is recorded, so the file stays unpublished and can
    // still be published under the next name.
    EXPECT_EQ(made.file->publish(path("netmail/2.msg")), RenameResult::taken);
    EXPECT_EQ(made.file->publish(path("netmail/3.msg")), RenameResult::renamed);
    EXPECT_EQ(files.stat(path("netmail/3.msg")).status, FileStatus::missing);  // reads see the disk
    EXPECT_EQ(files.create_new(path("netmail/3.msg")).status, CreateResult::Status::exists);
    EXPECT_EQ(files.bytes_dropped(), 9u);
    EXPECT_FALSE(real.publishes_unnamed());
}

TEST_F(DryRunFileSystemTest, CreatesWhereTheRealOneWouldAndKeepsTheNamesMade) {
    CreateResult made = files.create_new(path("netmail/.tmp"));
    ASSERT_EQ(made.status, CreateResult::Status::created);
    EXPECT_TRUE(made.file->write("a message"));
    EXPECT_TRUE(made.file->close());
    // Refused before the bytes are counted, so the total stays at the 9 of the first write.
    EXPECT_FALSE(made.file->write("after the close"));
    EXPECT_EQ(files.bytes_dropped(), 9u);

    struct Case {
        const char* name;
        CreateResult::Status status;
    };
    // create_new() asks first whether the name exists and only then whether it could be made, so
    // netmail, a directory, counts as existing and not as a failure.
    for (const Case& c : {Case{"netmail/.tmp", CreateResult::Status::exists},    // made just now
                          Case{"netmail/2.msg", CreateResult::Status::exists},   // on the disk
                          Case{"netmail", CreateResult::Status::exists},         // a directory
                          Case{"nowhere/3.msg", CreateResult::Status::failed},   // no such directory
                          Case{"TALLYRUN.LOG/x", CreateResult::Status::failed},  // a file is no directory
                          Case{"netmail/3.msg", CreateResult::Status::created}}) {
        CreateResult result = files.create_new(path(c.name));
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.file != nullptr, c.status == CreateResult::Status::created) << c.name;
    }
    // Reads see the disk as it is.
    EXPECT_EQ(files.stat(path("netmail/3.msg")).status, FileStatus::missing);
}

TEST_F(DryRunFileSystemTest, AppendsNothingWhereTheRealOneWouldAppend) {
    std::unique_ptr<OutputFile> record = files.open_for_appending(path("TALLYRUN.RND"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->write("a line\n"));
    std::unique_ptr<OutputFile> log = files.open_for_appending(path("TALLYRUN.LOG"));
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->write("more\n"));
    // Both files add to one counter: 7 bytes for the first line and 5 for the second, newlines
    // included.
    EXPECT_EQ(files.bytes_dropped(), 12u);
    EXPECT_EQ(files.open_for_appending(path("netmail")), nullptr);
    EXPECT_EQ(files.open_for_appending(path("nowhere/TALLYRUN.RND")), nullptr);
}

TEST_F(DryRunFileSystemTest, RenamesAndRemovesOnlyForTheRun) {
    ASSERT_EQ(files.create_new(path("netmail/.tmp")).status, CreateResult::Status::created);
    // Refused without dropping the source, so the next rename still finds it.
    EXPECT_EQ(files.rename_without_replacing(path("netmail/.tmp"), path("netmail/2.msg")), RenameResult::taken);
    EXPECT_EQ(files.rename_without_replacing(path("netmail/.tmp"), path("netmail/3.msg")), RenameResult::renamed);
    // The temporary has gone and the message name is taken.
    EXPECT_EQ(files.rename_without_replacing(path("netmail/.tmp"), path("netmail/4.msg")), RenameResult::failed);
    EXPECT_EQ(files.create_new(path("netmail/3.msg")).status, CreateResult::Status::exists);

    // A file of the disk removed for the run can be made anew.
    EXPECT_TRUE(files.remove(path("netmail/2.msg")));
    // The disk still has the name, but it is noted as removed, so it no longer exists for the run.
    EXPECT_FALSE(files.remove(path("netmail/2.msg")));
    EXPECT_FALSE(files.remove(path("netmail")));
    EXPECT_EQ(files.create_new(path("netmail/2.msg")).status, CreateResult::Status::created);

    // The source is a name of the disk, removed and then made anew. The rename takes it from the
    // names made and, as the disk still has it, notes it as removed again, so the second rename
    // finds no source.
    EXPECT_TRUE(files.rename_replacing(path("netmail/2.msg"), path("netmail/3.msg")));
    EXPECT_FALSE(files.rename_replacing(path("netmail/2.msg"), path("netmail/3.msg")));
    ASSERT_EQ(files.create_new(path(".seq")).status, CreateResult::Status::created);
    // The source exists here; the refusal comes from the target, a directory.
    EXPECT_FALSE(files.rename_replacing(path(".seq"), path("netmail")));
}

TEST_F(DryRunFileSystemTest, TheLogAndTheLockAreHadWhereTheRealOnesCouldBe) {
    for (LogOpenMode mode : {LogOpenMode::append, LogOpenMode::truncate}) {
        std::unique_ptr<OutputFile> log = files.open_log(path("TALLYRUN.LOG"), mode);
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(log->write("a line\n"));
        EXPECT_NE(files.open_log(path("NEW.LOG"), mode), nullptr);
        EXPECT_EQ(files.open_log(path("netmail"), mode), nullptr);
        EXPECT_EQ(files.open_log(path("nowhere/TALLYRUN.LOG"), mode), nullptr);
    }
    // A missing file can be locked where it could be made, as a real lock would create it; one
    // that exists must be regular.
    EXPECT_NE(files.lock_exclusive(path("TALLYRUN.SEQ"), std::chrono::milliseconds(0)), nullptr);
    EXPECT_NE(files.lock_exclusive(path("TALLYRUN.LOG"), std::chrono::milliseconds(0)), nullptr);
    EXPECT_EQ(files.lock_exclusive(path("netmail"), std::chrono::milliseconds(0)), nullptr);
    EXPECT_EQ(files.lock_exclusive(path("nowhere/TALLYRUN.SEQ"), std::chrono::milliseconds(0)), nullptr);
}

}  // namespace
}  // namespace tallyrun
