// The file-system layer: the same answers from the real file system (in a
// temporary directory) and from the in-memory double the other tests rely
// on, then what only the real one can show.
#include "platform/real_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/text_file.h"
#include "support/fake_file_system.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tallyrun {
namespace {

using test::FakeFileSystem;
using test::TempDir;

// One tree made on either file system.
class Backend {
public:
    // Tests own a backend through a pointer to this base, so the destructor must be virtual:
    // without it the temporary directory inside the real one would not be destroyed properly.
    virtual ~Backend() = default;
    virtual FileSystem& files() = 0;
    // The path of a name relative to the tree's top.
    virtual std::string path(const std::string& name) const = 0;
    // The time is given in whole seconds and compared exactly later, so both trees must report the
    // value set here and not the moment of writing.
    virtual void file(const std::string& name, const std::string& bytes, std::int64_t modified) = 0;
    virtual void directory(const std::string& name) = 0;
    virtual void fifo(const std::string& name) = 0;
    // The bytes of a file as read past the layer; nothing when it is not there.
    virtual std::optional<std::string> contents(const std::string& name) = 0;
};

// Builds and inspects its tree with plain POSIX calls and test helpers, not with the layer under
// test, so that an error in the layer cannot hide itself by spoiling both the set-up and the
// check.
class RealBackend final : public Backend {
public:
    FileSystem& files() override { return files_; }
    std::string path(const std::string& name) const override { return dir_.file(name); }
    void file(const std::string& name, const std::string& bytes, std::int64_t modified) override {
        test::write_file(path(name), bytes);
        // Set after the bytes are written, as writing would move the modification time to now.
        test::set_file_time(path(name), modified);
    }
    // ASSERT_EQ needs a void function and returns from this one alone: a failed mkdir marks the
    // test as failed, but its caller goes on.
    void directory(const std::string& name) override { ASSERT_EQ(mkdir(path(name).c_str(), 0700), 0); }
    void fifo(const std::string& name) override { ASSERT_EQ(mkfifo(path(name).c_str(), 0600), 0); }
    std::optional<std::string> contents(const std::string& name) override {
        struct stat info {};
        // The regular-file check comes before the read: opening a FIFO for reading would block
        // until a writer came. A directory or FIFO therefore gives nothing, just like a missing
        // name.
        if (::stat(path(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
        return test::read_file(path(name));
    }

private:
    TempDir dir_;
    RealFileSystem files_;
};

// The double's tree is the current directory, so "" is its top.
class FakeBackend final : public Backend {
public:
    FileSystem& files() override { return files_; }
    std::string path(const std::string& name) const override { return name; }
    void file(const std::string& name, const std::string& bytes, std::int64_t modified) override {
        files_.add_file(name, bytes, modified);
    }
    void directory(const std::string& name) override { files_.add_directory(name); }
    // The double has no FIFO as such; an entry of the kind "other" is what the layer is expected
    // to report for one.
    void fifo(const std::string& name) override { files_.add_other(name); }
    std::optional<std::string> contents(const std::string& name) override { return files_.contents(name); }

private:
    FakeFileSystem files_;
};

using MakeBackend = std::function<std::unique_ptr<Backend>()>;

// Runs each contract test once per backend. The parameter is a factory and not a finished backend
// because the tests change their tree: one that removes a.txt must not affect the next.
class FileSystemContract : public testing::TestWithParam<MakeBackend> {
protected:
    void SetUp() override {
        // GetParam() gives the factory and the second pair of parentheses calls it. The tree made
        // here has four names at its top, and the listing tests count on exactly these, so a name
        // added here changes what they must expect.
        backend = GetParam()();
        backend->file("a.txt", "hello", 1000000000);
        backend->file(".hidden", "", 1000000001);
        backend->directory("sub");
        backend->file("sub/inner", "in", 1000000002);
        backend->fifo("pipe");
    }
    FileSystem& files() { return backend->files(); }
    std::string path(const std::string& name) const { return backend->path(name); }

    std::unique_ptr<Backend> backend;
};

// Reads from the file's present position to its end. The buffer of three bytes is smaller than the
// usual contents, so "hello" takes at least two reads, such as "hel" and "lo", and a read that
// loses its place between calls shows up.
std::string read_all(InputFile& file) {
    std::string bytes;
    char buffer[3];
    long got = 0;
    while ((got = file.read(buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // The loop stops at zero and at a negative result alike; only zero is the end of the file, so
    // a failed read is reported here instead of passing as a short file.
    EXPECT_EQ(got, 0);
    return bytes;
}

TEST_P(FileSystemContract, OpensOnlyRegularFilesAndTellsMissingFromUnreadable) {
    // Missing covers a path that uses a file as if it were a directory ("a.txt/x", and even
    // "a.txt/"). Unreadable means that something is there but is no regular file. The FIFO row
    // also shows that the open does not wait for a writer.
    const struct {
        const char* name;
        FileStatus status;
    } cases[] = {
        {"a.txt", FileStatus::ok},        {"none", FileStatus::missing},    {"nodir/x", FileStatus::missing},
        {"a.txt/x", FileStatus::missing}, {"a.txt/", FileStatus::missing},  {"sub", FileStatus::unreadable},
        {"sub/", FileStatus::unreadable}, {"pipe", FileStatus::unreadable}, {"sub/inner", FileStatus::ok},
    };
    for (const auto& c : cases) {
        OpenedInput opened = files().open_for_reading(path(c.name));
        EXPECT_EQ(opened.status, c.status) << c.name;
        // The pointer and the status must agree in both directions: a file comes with ok and with
        // no other status.
        EXPECT_EQ(opened.file != nullptr, c.status == FileStatus::ok) << c.name;
    }

    OpenedInput opened = files().open_for_reading(path("a.txt"));
    ASSERT_TRUE(opened.file);
    EXPECT_EQ(opened.file->info().name, "a.txt");
    EXPECT_EQ(opened.file->info().kind, FileKind::regular);
    EXPECT_EQ(opened.file->info().size, 5u);
    EXPECT_EQ(opened.file->info().modified, 1000000000);
    EXPECT_EQ(read_all(*opened.file), "hello");
    // The file has just been read to its end, so this also shows that reading can start again
    // after that. Offsets count from the start of the file: from 1, "hello" leaves "ello".
    ASSERT_TRUE(opened.file->seek(1));
    EXPECT_EQ(read_all(*opened.file), "ello");
    EXPECT_FALSE(opened.file->seek(-1));
}

TEST_P(FileSystemContract, ListsEveryNameWithItsKindSizeAndTime) {
    DirectoryListing listing = files().list_directory(path(""));
    ASSERT_EQ(listing.status, FileStatus::ok);
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : listing.entries) {
        names.push_back(entry.name);
    }
    // The listing comes sorted by name, with "." before the letters, while a directory itself
    // keeps no such order. The checks by index below rest on this order.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.txt", "pipe", "sub"}));
    EXPECT_EQ(listing.entries[0].modified, 1000000001);
    EXPECT_EQ(listing.entries[1].kind, FileKind::regular);
    EXPECT_EQ(listing.entries[1].size, 5u);
    EXPECT_EQ(listing.entries[1].modified, 1000000000);
    EXPECT_EQ(listing.entries[2].kind, FileKind::other);
    EXPECT_EQ(listing.entries[3].kind, FileKind::directory);

    // Three spellings of one directory must give the same single entry, named "inner" without the
    // directory in front.
    for (const char* sub : {"sub", "sub/", "./sub"}) {
        listing = files().list_directory(path(sub));
        ASSERT_EQ(listing.status, FileStatus::ok) << sub;
        ASSERT_EQ(listing.entries.size(), 1u) << sub;
        EXPECT_EQ(listing.entries[0].name, "inner");
        EXPECT_EQ(listing.entries[0].size, 2u);
    }
    EXPECT_EQ(files().list_directory(path("none")).status, FileStatus::missing);
    // Listing a regular file counts as missing, not as unreadable: there is no directory of that
    // name.
    EXPECT_EQ(files().list_directory(path("a.txt")).status, FileStatus::missing);
}

// The names and kinds without sizes and times: what a look-up by name
// needs, the same as the whole listing gives.
TEST_P(FileSystemContract, NamesAloneComeWithTheSameKinds) {
    // Cuts a listing down to what both calls promise, so that sizes and times, which a listing of
    // names alone may leave unset, do not make the comparison fail.
    auto names_and_kinds = [](const DirectoryListing& listing) {
        std::vector<std::pair<std::string, FileKind>> found;
        for (const DirectoryEntry& entry : listing.entries) {
            found.emplace_back(entry.name, entry.kind);
        }
        return found;
    };
    // The last two cannot be listed, so the comparison covers the failure status as well as the
    // entries.
    for (const char* directory : {"", "sub/", "none", "a.txt"}) {
        const DirectoryListing whole = files().list_directory(path(directory));
        const DirectoryListing names = files().list_names(path(directory));
        EXPECT_EQ(names.status, whole.status) << directory;
        EXPECT_EQ(names_and_kinds(names), names_and_kinds(whole)) << directory;
        // Visited one by one they are the same, in whatever order.
        std::vector<std::pair<std::string, FileKind>> visited;
        const FileStatus status = files().visit_names(
            path(directory), [&visited](const DirectoryEntry& entry) { visited.emplace_back(entry.name, entry.kind); });
        // Pairs sort by name first, which brings the visited entries into the order of the sorted
        // listing.
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(status, whole.status) << directory;
        EXPECT_EQ(visited, names_and_kinds(whole)) << directory;
    }
    // Comparing the calls with each other would also succeed if each of them found nothing; the
    // count of four rules that out.
    EXPECT_EQ(files().list_names(path("")).entries.size(), 4u);
}

TEST_P(FileSystemContract, StatFindsEveryKindAndOnlyWhatIsThere) {
    const struct {
        const char* name;
        FileStatus status;
        FileKind kind;
    } cases[] = {
        {"a.txt", FileStatus::ok, FileKind::regular},      {"sub", FileStatus::ok, FileKind::directory},
        {"pipe", FileStatus::ok, FileKind::other},         {"none", FileStatus::missing, FileKind::other},
        {"a.txt/x", FileStatus::missing, FileKind::other},
    };
    // The kind in a row whose status is missing just fills the column and is not compared.
    for (const auto& c : cases) {
        PathInfo info = files().stat(path(c.name));
        EXPECT_EQ(info.status, c.status) << c.name;
        if (c.status == FileStatus::ok) {
            EXPECT_EQ(info.entry.kind, c.kind) << c.name;
        }
    }
    PathInfo info = files().stat(path("sub/inner"));
    // The entry carries the last part of the path, not the path that was asked for.
    EXPECT_EQ(info.entry.name, "inner");
    EXPECT_EQ(info.entry.size, 2u);
    EXPECT_EQ(info.entry.modified, 1000000002);
}

TEST_P(FileSystemContract, CreatesOnlyWhatIsNotThereAndWritesEveryByte) {
    CreateResult created = files().create_new(path("new.msg"));
    ASSERT_EQ(created.status, CreateResult::Status::created);
    ASSERT_TRUE(created.file);
    EXPECT_TRUE(created.file->write("abc"));
    // The length is given because the bytes hold a NUL, at which a plain C string would end. "abc"
    // and these three make the six bytes expected below.
    EXPECT_TRUE(created.file->write(std::string("d\0f", 3)));
    EXPECT_TRUE(created.file->close());
    // Once closed, the file refuses further writes and a second close with false, and "late" must
    // not turn up in the contents.
    EXPECT_FALSE(created.file->write("late"));
    EXPECT_FALSE(created.file->close());
    EXPECT_EQ(backend->contents("new.msg"), std::string("abcd\0f", 6));

    // Any kind of entry takes the name, the directory and the FIFO included, and so does the file
    // created a moment ago.
    for (const char* taken : {"new.msg", "a.txt", "sub", "pipe"}) {
        CreateResult again = files().create_new(path(taken));
        EXPECT_EQ(again.status, CreateResult::Status::exists) << taken;
        EXPECT_FALSE(again.file) << taken;
    }
    EXPECT_EQ(backend->contents("a.txt"), "hello");
    // Without a usable parent directory the answer is failed, not exists, so a caller can tell a
    // taken name from a place where nothing can be created.
    EXPECT_EQ(files().create_new(path("nodir/x")).status, CreateResult::Status::failed);
    EXPECT_EQ(files().create_new(path("a.txt/x")).status, CreateResult::Status::failed);
}

// The record of the rounds: every write lands at the end, after what
// another writer appended meanwhile; a FIFO of the name never holds the
// open until a reader comes.
TEST_P(FileSystemContract, AppendsOnlyToRegularFilesAndAtTheirEnd) {
    // Both are open at once while their writes alternate. If each kept a position of its own, both
    // would start at byte 5 and " two" would overwrite " one"; at the true end the writes land at
    // 5, 9 and 13.
    std::unique_ptr<OutputFile> first = files().open_for_appending(path("a.txt"));
    std::unique_ptr<OutputFile> second = files().open_for_appending(path("a.txt"));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->write(" one"));
    EXPECT_TRUE(second->write(" two"));
    EXPECT_TRUE(first->write(" three"));
    // Read back while both files are still open: a write must be visible to others without waiting
    // for a close.
    EXPECT_EQ(backend->contents("a.txt"), "hello one two three");

    // A name that is not there is created, so the first record needs no separate step.
    std::unique_ptr<OutputFile> made = files().open_for_appending(path("made.txt"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->write("line\n"));
    EXPECT_EQ(backend->contents("made.txt"), "line\n");

    for (const char* refused : {"sub", "pipe", "nodir/x", "a.txt/x"}) {
        EXPECT_EQ(files().open_for_appending(path(refused)), nullptr) << refused;
    }
}

TEST_P(FileSystemContract, RenameNeverReplaces) {
    backend->file("one", "1", 0);
    backend->file("two", "2", 0);
    EXPECT_EQ(files().rename_without_replacing(path("one"), path("two")), RenameResult::taken);
    // A directory counts as a taken name too; the file is not moved into it.
    EXPECT_EQ(files().rename_without_replacing(path("one"), path("sub")), RenameResult::taken);
    EXPECT_EQ(backend->contents("one"), "1");
    EXPECT_EQ(backend->contents("two"), "2");

    EXPECT_EQ(files().rename_without_replacing(path("one"), path("sub/three")), RenameResult::renamed);
    EXPECT_EQ(backend->contents("sub/three"), "1");
    EXPECT_EQ(files().stat(path("one")).status, FileStatus::missing);

    // "one" moved away in the step before, so the source is missing here: that is failed, while
    // taken is kept for a target that exists.
    EXPECT_EQ(files().rename_without_replacing(path("one"), path("four")), RenameResult::failed);
    EXPECT_EQ(files().rename_without_replacing(path("two"), path("nodir/two")), RenameResult::failed);
    EXPECT_EQ(backend->contents("two"), "2");
}

TEST_P(FileSystemContract, LogIsAppendedToOrEmptiedFirst) {
    // The rows run in order on one file, each building on the one before: "a" creates it, "b"
    // makes "ab", truncating leaves just "c", and "d" makes "cd". Reordering the rows changes what
    // they must expect.
    for (auto [mode, bytes, expected] :
         {std::tuple{LogOpenMode::append, "a", "a"}, std::tuple{LogOpenMode::append, "b", "ab"},
          std::tuple{LogOpenMode::truncate, "c", "c"}, std::tuple{LogOpenMode::append, "d", "cd"}}) {
        std::unique_ptr<OutputFile> log = files().open_log(path("run.log"), mode);
        ASSERT_TRUE(log);
        EXPECT_TRUE(log->write(bytes));
        EXPECT_TRUE(log->close());
        EXPECT_EQ(backend->contents("run.log"), expected);
    }
    EXPECT_EQ(files().open_log(path("sub"), LogOpenMode::append), nullptr);
    EXPECT_EQ(files().open_log(path("nodir/run.log"), LogOpenMode::truncate), nullptr);
}

TEST_P(FileSystemContract, RemovesFilesButNoDirectory) {
    EXPECT_TRUE(files().remove(path("a.txt")));
    EXPECT_EQ(files().stat(path("a.txt")).status, FileStatus::missing);
    // Removing a name that is already gone is reported as false, not as success.
    EXPECT_FALSE(files().remove(path("a.txt")));
    EXPECT_FALSE(files().remove(path("sub")));
    EXPECT_EQ(files().stat(path("sub")).status, FileStatus::ok);
}

TEST_P(FileSystemContract, RenameReplacingTakesTheNameInOneStep) {
    backend->file("new", "fresh", 0);
    // Opened before the rename, so that it holds the very file that is about to lose its name.
    OpenedInput reader = files().open_for_reading(path("a.txt"));
    ASSERT_TRUE(reader.file);
    EXPECT_TRUE(files().rename_replacing(path("new"), path("a.txt")));
    EXPECT_EQ(backend->contents("a.txt"), "fresh");
    EXPECT_EQ(files().stat(path("new")).status, FileStatus::missing);
    // A reader of the replaced file goes on reading the old bytes.
    EXPECT_EQ(read_all(*reader.file), "hello");

    // The target need not exist: with nothing to replace, this is a plain rename.
    EXPECT_TRUE(files().rename_replacing(path("a.txt"), path("moved")));
    EXPECT_EQ(backend->contents("moved"), "fresh");

    // A directory is never replaced; what fails leaves both names as they were.
    EXPECT_FALSE(files().rename_replacing(path("moved"), path("sub")));
    EXPECT_FALSE(files().rename_replacing(path("moved"), path("nodir/x")));
    EXPECT_FALSE(files().rename_replacing(path("none"), path("other")));
    EXPECT_EQ(backend->contents("moved"), "fresh");
    EXPECT_EQ(backend->contents("sub/inner"), "in");
}

TEST_P(FileSystemContract, OneLockAtATimeAndItGoesWithItsFile) {
    using std::chrono::milliseconds;
    // A patience of zero asks for an attempt that gives up at once when the lock is held, which
    // keeps the refusals below from slowing the test.
    std::unique_ptr<FileLock> first = files().lock_exclusive(path("state"), milliseconds(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(backend->contents("state"), "");  // made empty for the lock
    EXPECT_EQ(files().lock_exclusive(path("state"), milliseconds(0)), nullptr);
    // Destroying the lock object is what releases the lock; there is no separate unlock call.
    first.reset();
    std::unique_ptr<FileLock> second = files().lock_exclusive(path("state"), milliseconds(0));
    ASSERT_TRUE(second);

    // Replaced while locked: the lock stays with the old file, and the
    // file the name now names can be locked at once.
    backend->file("state.new", "2", 0);
    // The second lock is still held here, so this also requires that a lock does not keep its file
    // from being replaced.
    ASSERT_TRUE(files().rename_replacing(path("state.new"), path("state")));
    std::unique_ptr<FileLock> third = files().lock_exclusive(path("state"), milliseconds(0));
    EXPECT_TRUE(third);
    EXPECT_EQ(backend->contents("state"), "2");

    // An existing file keeps its bytes; no lock on what is no regular file
    // or cannot be made.
    EXPECT_TRUE(files().lock_exclusive(path("a.txt"), milliseconds(0)));
    EXPECT_EQ(backend->contents("a.txt"), "hello");
    for (const char* name : {"sub", "sub/", "pipe", "nodir/state", "a.txt/x"}) {
        EXPECT_EQ(files().lock_exclusive(path(name), milliseconds(0)), nullptr) << name;
    }
    EXPECT_EQ(backend->contents("sub/inner"), "in");
}

TEST_P(FileSystemContract, SyncsADirectoryAndNothingElse) {
    // Whether the bytes reached the disk no test can see; that the call is
    // made on the directory, and fails where there is none, it can.
    EXPECT_TRUE(files().sync_to_disk(path("sub")));
    EXPECT_TRUE(files().sync_to_disk(path("sub/")));
    // A regular file is refused here even though it could be synced itself: this call is for
    // directories, and sync_file_to_disk is its counterpart for files.
    for (const char* name : {"a.txt", "nodir", "pipe"}) {
        EXPECT_FALSE(files().sync_to_disk(path(name))) << name;
    }
}

TEST_P(FileSystemContract, SyncsAFileAndNothingElse) {
    EXPECT_TRUE(files().sync_file_to_disk(path("a.txt")));
    EXPECT_TRUE(files().sync_file_to_disk(path("sub/inner")));
    for (const char* name : {"sub", "nofile", "nodir/a.txt", "pipe"}) {
        EXPECT_FALSE(files().sync_file_to_disk(path(name))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(RealAndDouble, FileSystemContract,
                         testing::Values(MakeBackend([] { return std::make_unique<RealBackend>(); }),
                                         MakeBackend([] { return std::make_unique<FakeBackend>(); })),
                         [](const testing::TestParamInfo<MakeBackend>& param) {
                             // The names follow the order of the factories above, with index 0 the
                             // real file system. Swapping the two there without changing this
                             // would label each result with the wrong backend.
                             return param.index == 0 ? std::string("Real") : std::string("Double");
                         });

// What only the machine can show.

TEST(RealFileSystem, NoPermissionIsUnreadableNotMissing) {
    TempDir dir;
    // Permission bits do not stop the superuser, so these checks would fail for a test run as root
    // without giving up its privileges.
    test::run_without_privileges(dir.path(), [&] {
        test::write_file(dir.file("secret"), "x");
        ASSERT_EQ(chmod(dir.file("secret").c_str(), 0), 0);
        // Mode 0300 lets the owner enter the directory and create in it, but not read its names,
        // which is what listing needs.
        ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0300), 0);
        RealFileSystem files;
        EXPECT_EQ(files.open_for_reading(dir.file("secret")).status, FileStatus::unreadable);
        // Looking at a file needs no right to read it, just the right to search the directories on
        // the way, so the status is ok although the open is refused.
        EXPECT_EQ(files.stat(dir.file("secret")).status, FileStatus::ok);
        EXPECT_EQ(files.list_directory(dir.file("closed")).status, FileStatus::unreadable);

        // Listed but not entered: the names are there, what they are is not known.
        ASSERT_EQ(mkdir(dir.file("listed").c_str(), 0700), 0);
        test::write_file(dir.file("listed/PT00001.TXT"), "x");
        // Closed only after the file was put inside. Mode 0400 allows reading the names but not
        // reaching what they name, so an entry's kind cannot be looked up.
        ASSERT_EQ(chmod(dir.file("listed").c_str(), 0400), 0);
        const DirectoryListing listed = files.list_directory(dir.file("listed"));
        EXPECT_EQ(listed.status, FileStatus::ok);
        ASSERT_EQ(listed.entries.size(), 1u);
        EXPECT_EQ(listed.entries[0].name, "PT00001.TXT");
        EXPECT_EQ(listed.entries[0].kind, FileKind::unknown);
        chmod(dir.file("listed").c_str(), 0700);  // so that the directory can be removed
    });
}

// A coordinator's run is no superuser's: without the privilege that
// AT_EMPTY_PATH may want, an unnamed file is linked through /proc. Run in
// a process of its own as the user nobody when the tests run as root.
TEST(RealFileSystem, AnUnnamedFileIsPublishedWithoutPrivilegesAndNeverReplaces) {
    TempDir dir;
    // The child may become another user, who must still be able to create files in this directory.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    test::write_file(dir.file("2.msg"), "kept");
    // Privileges given up cannot be taken back, so a child does it. A failed assertion there would
    // not reach the parent's results, so the child answers with its exit status: 0 or 1 for
    // success, 2 when it cannot change user, 3 when the file cannot be made, 4 when publishing
    // goes wrong.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            // _exit skips the exit handlers and the buffered output copied from the parent, which
            // would otherwise run or be printed twice.
            _exit(2);
        }
        RealFileSystem files;
        UnpublishedResult made = files.create_unpublished(dir.path(), ".hidden-0.tmp");
        if (made.status != CreateResult::Status::created || !made.file->write("a message") || !made.file->complete()) {
            _exit(3);
        }
        // The order matters. A taken name must leave the file unpublished and ready for another
        // try, the second call then publishes it, and after that a third must fail: one file gets
        // one name.
        const bool taken = made.file->publish(dir.file("2.msg")) == RenameResult::taken;
        const bool published = made.file->publish(dir.file("3.msg")) == RenameResult::renamed;
        const bool once = made.file->publish(dir.file("4.msg")) == RenameResult::failed;
        // Where the file system has no unnamed files, the hidden way.
        _exit(taken && published && once ? (files.publishes_unnamed() ? 0 : 1) : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // Both 0 and 1 are good results; they differ only in the way the file was made, which the note
    // below tells.
    ASSERT_LE(WEXITSTATUS(status), 1);
    if (WEXITSTATUS(status) == 1) {
        std::cout << "[ NOTE     ] no unnamed files in " << dir.path() << ": the hidden way was tested\n";
    }
    EXPECT_EQ(test::read_file(dir.file("2.msg")), "kept");
    EXPECT_EQ(test::read_file(dir.file("3.msg")), "a message");
    EXPECT_FALSE(std::filesystem::exists(dir.file("4.msg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".hidden-0.tmp")));
}

TEST(RealFileSystem, DevicesAreNoFiles) {
    RealFileSystem files;
    // /dev/zero would never come to an end if it were read as a file, and /dev/null would pass for
    // an empty one.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        EXPECT_EQ(files.open_for_reading(device).status, FileStatus::unreadable) << device;
        EXPECT_EQ(open_text_file(files, device).file, nullptr) << device;
    }
}

// The log and the record are regular files of the run's own: a link in
// their place is not followed (its target neither written nor emptied), a
// FIFO does not hold the open, a device or directory is refused; each is
// told apart for the refusal.
TEST(RealFileSystem, ALogOrRecordIsARegularFileOfItsOwn) {
    test::TempDir dir;
    RealFileSystem files;
    test::write_file(dir.file("target"), "someone else's");
    std::filesystem::create_symlink(dir.file("target"), dir.file("link.log"));
    // Opening through this link with permission to create would make the file "nowhere", so its
    // absence at the end shows that the link was not followed.
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling.log"));
    ASSERT_EQ(mkfifo(dir.file("fifo.log").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("dir.log"));
    test::PseudoTerminal pty;
    const char* terminal = ttyname(pty.slave());
    ASSERT_NE(terminal, nullptr);
    struct Case {
        std::string path;
        NameKind kind;
    } cases[] = {
        {dir.file("link.log"), NameKind::symbolic_link},
        {dir.file("dangling.log"), NameKind::symbolic_link},
        {dir.file("fifo.log"), NameKind::fifo},
        {dir.file("dir.log"), NameKind::directory},
        {terminal, NameKind::device},
        {"/dev/null", NameKind::device},
        {"/proc/self/fd/" + std::to_string(pty.slave()), NameKind::symbolic_link},
    };
    // The kind is that of the name itself, not of what it leads to: the terminal is a device under
    // its own path but a symbolic link under /proc/self/fd.
    for (const Case& c : cases) {
        EXPECT_EQ(files.name_kind(c.path), c.kind) << c.path;
        for (LogOpenMode mode : {LogOpenMode::append, LogOpenMode::truncate}) {
            EXPECT_EQ(files.open_log(c.path, mode), nullptr) << c.path;
        }
        EXPECT_EQ(files.open_for_appending(c.path), nullptr) << c.path;
    }
    EXPECT_EQ(test::read_file(dir.file("target")), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    EXPECT_EQ(files.name_kind(dir.file("new.log")), NameKind::none);
    test::write_file(dir.file("old.log"), "earlier run\n");
    EXPECT_EQ(files.name_kind(dir.file("old.log")), NameKind::regular);
    std::unique_ptr<OutputFile> emptied = files.open_log(dir.file("old.log"), LogOpenMode::truncate);
    ASSERT_TRUE(emptied);
    EXPECT_TRUE(emptied->write("this run\n"));
    emptied.reset();
    EXPECT_EQ(test::read_file(dir.file("old.log")), "this run\n");
}

// What a writer that holds texts back asks of the log: whether it is a
// terminal, and whether it is the file that standard output writes to.
TEST(RealFileSystem, ALogTellsWhetherItIsTheConsolesOwnFile) {
    test::TempDir dir;
    RealFileSystem files;
    std::unique_ptr<OutputFile> log = files.open_log(dir.file("run.log"), LogOpenMode::truncate);
    ASSERT_TRUE(log);
    EXPECT_FALSE(log->is_terminal());
    EXPECT_FALSE(log->is_standard_output_file());

    // In a process of its own, whose standard output goes into the log.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An open separate from the log's own, so the two descriptors differ and the answer must
        // come from comparing the files behind them.
        int output = open(dir.file("run.log").c_str(), O_WRONLY | O_APPEND);
        if (output < 0 || dup2(output, STDOUT_FILENO) < 0) {
            _exit(2);
        }
        RealFileSystem own;
        std::unique_ptr<OutputFile> same = own.open_log(dir.file("run.log"), LogOpenMode::append);
        std::unique_ptr<OutputFile> other = own.open_log(dir.file("other.log"), LogOpenMode::append);
        // The second log guards against an answer that is true for every file.
        _exit(same && same->is_standard_output_file() && other && !other->is_standard_output_file() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(RealFileSystem, AFailedReadIsAnErrorNeverAnEnd) {
    // The memory of this process reads as a regular file whose first page
    // is not mapped: reading there fails with an I/O error.
    RealFileSystem files;
    OpenedInput opened = files.open_for_reading("/proc/self/mem");
    if (opened.status != FileStatus::ok) {
        GTEST_SKIP() << "no /proc";
    }
    char buffer[16];
    // -1 is a failure and 0 the end of the file; returning 0 here would make an unreadable file
    // look empty.
    EXPECT_EQ(opened.file->read(buffer, sizeof buffer), -1);
    EXPECT_EQ(opened.file->failure_reason(), "Input/output error");

    std::unique_ptr<TextFile> text = open_text_file(files, "/proc/self/mem").file;
    ASSERT_TRUE(text);
    std::string line;
    // False from read_line can mean the end or a failure, so the caller has to ask failed() to
    // tell them apart.
    EXPECT_FALSE(text->read_line(line, 254));
    EXPECT_TRUE(text->failed());
    EXPECT_EQ(text->failure_reason(), "Input/output error");
}

TEST(RealFileSystem, LinksAreFollowedAndADanglingOneIsNoFile) {
    TempDir dir;
    test::write_file(dir.file("target"), "abc");
    // A relative target is resolved from the directory the link is in, so "target" is found
    // wherever the test runs.
    ASSERT_EQ(symlink("target", dir.file("good").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    RealFileSystem files;

    DirectoryListing listing = files.list_directory(dir.path());
    ASSERT_EQ(listing.entries.size(), 3u);
    EXPECT_EQ(listing.entries[0].name, "dangling");
    EXPECT_EQ(listing.entries[0].kind, FileKind::other);
    EXPECT_EQ(listing.entries[1].name, "good");
    EXPECT_EQ(listing.entries[1].kind, FileKind::regular);
    // The size is that of the three bytes in the target, not the length of the link's text.
    EXPECT_EQ(listing.entries[1].size, 3u);

    EXPECT_EQ(files.stat(dir.file("dangling")).status, FileStatus::missing);
    EXPECT_EQ(files.open_for_reading(dir.file("dangling")).status, FileStatus::missing);
    EXPECT_EQ(files.open_for_reading(dir.file("good")).status, FileStatus::ok);
    // The name is taken by the link itself although nothing is behind it, so nothing is created at
    // the place it points to.
    EXPECT_EQ(files.create_new(dir.file("dangling")).status, CreateResult::Status::exists);
}

TEST(RealFileSystem, NamesAloneFollowLinksToo) {
    TempDir dir;
    test::write_file(dir.file("target"), "abc");
    ASSERT_EQ(symlink("target", dir.file("good").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    // A link to its own directory: its kind must come out as directory, without the listing
    // descending into it.
    ASSERT_EQ(symlink(".", dir.file("here").c_str()), 0);
    RealFileSystem files;

    DirectoryListing listing = files.list_names(dir.path());
    ASSERT_EQ(listing.entries.size(), 4u);
    EXPECT_EQ(listing.entries[0].name, "dangling");
    EXPECT_EQ(listing.entries[0].kind, FileKind::other);
    EXPECT_EQ(listing.entries[1].name, "good");
    EXPECT_EQ(listing.entries[1].kind, FileKind::regular);
    EXPECT_EQ(listing.entries[2].name, "here");
    EXPECT_EQ(listing.entries[2].kind, FileKind::directory);
    EXPECT_EQ(listing.entries[3].name, "target");
    EXPECT_EQ(listing.entries[3].kind, FileKind::regular);
}

TEST(RealFileSystem, NewFilesGetTheUsualPermissionsUnderTheUmask) {
    TempDir dir;
    RealFileSystem files;
    const mode_t previous = umask(027);
    CreateResult created = files.create_new(dir.file("message"));
    std::unique_ptr<OutputFile> log = files.open_log(dir.file("log"), LogOpenMode::append);
    // The mask belongs to the whole process, so it is put back before the assertions, which could
    // leave the test early.
    umask(previous);
    ASSERT_TRUE(created.file);
    ASSERT_TRUE(log);
    for (const char* name : {"message", "log"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &info), 0);
        // 0666 without the bits of the mask 027 leaves 0640: the owner reads and writes, the group
        // reads, others get nothing.
        EXPECT_EQ(info.st_mode & 0777, 0640u) << name;
    }
}

TEST(RealFileSystem, ALockLetGoMeanwhileIsTakenWithinThePatience) {
    using std::chrono::milliseconds;
    TempDir dir;
    RealFileSystem files;
    std::unique_ptr<FileLock> held = files.lock_exclusive(dir.file("state"), milliseconds(0));
    ASSERT_TRUE(held);
    // Another open in this process is refused like another process: the
    // lock belongs to the open file, not to the process.
    EXPECT_EQ(files.lock_exclusive(dir.file("state"), milliseconds(0)), nullptr);

    // The holder lets go on a thread of its own, whenever it gets to it;
    // the second lock waits for that (or finds it done already).
    std::promise<void> let_go;
    std::thread holder([&held, done = let_go.get_future()]() mutable {
        done.wait();
        held.reset();
    });
    let_go.set_value();
    // The long patience is a limit, not a delay: the call returns once it has the lock, and the
    // limit leaves room for a slow machine.
    EXPECT_TRUE(files.lock_exclusive(dir.file("state"), milliseconds(60000)));
    // Joined before the promise and the lock go out of scope, as the thread uses both; destroying
    // a thread that is still joinable would end the program.
    holder.join();
}

TEST(RealFileSystem, NoLockWithoutTheRightToWrite) {
    TempDir dir;
    test::run_without_privileges(dir.path(), [&] {
        test::write_file(dir.file("read-only"), "1");
        ASSERT_EQ(chmod(dir.file("read-only").c_str(), 0444), 0);
        // Mode 0500 lets the owner enter and list the directory but create nothing, so a missing
        // file cannot be made for the lock.
        ASSERT_EQ(mkdir(dir.file("closed").c_str(), 0500), 0);
        RealFileSystem files;
        EXPECT_EQ(files.lock_exclusive(dir.file("read-only"), std::chrono::milliseconds(0)), nullptr);
        EXPECT_EQ(files.lock_exclusive(dir.file("closed/state"), std::chrono::milliseconds(0)), nullptr);
    });
}

TEST(RealFileSystem, TheEmptyNameIsTheCurrentDirectory) {
    TempDir dir;
    test::write_file(dir.file("here"), "x");
    // Declared after the temporary directory and so destroyed before it: the process leaves the
    // directory before that is cleaned up.
    test::ScopedWorkingDirectory inside(dir.path());
    RealFileSystem files;
    DirectoryListing listing = files.list_directory("");
    ASSERT_EQ(listing.status, FileStatus::ok);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].name, "here");
    // POSIX calls refuse an empty path as not found, so the layer itself has to give it this
    // meaning.
    EXPECT_EQ(files.stat("").entry.kind, FileKind::directory);
    EXPECT_EQ(files.open_for_reading("").status, FileStatus::unreadable);
}

}  // namespace
}  // namespace tallyrun
