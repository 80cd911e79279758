#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace tallyrun::test {

// A file system in memory that answers as the real one does (missing and
// unreadable alike, only regular files opened, exclusive creation, renames
// that never replace), keeps a log of what was done to it, and fails where
// a test tells it to: a read error, an unreadable directory, a full disk.
//
// Paths are '/'-separated; "" is the current directory and "/" the root,
// both always there. "." components are ignored and ".." steps back; a
// trailing '/' asks for a directory. Files are kept as inodes, so a file
// that is open goes on being written or read when it is renamed or removed.
class FakeFileSystem final : public FileSystem {
public:
    // How reads of one file behave; the defaults are a healthy disk.
    struct Reads {
        std::size_t most_per_read = 0;                // a read gives at most this many bytes; 0: as many as asked
        int fail_at_read = 0;                         // the nth read (1 = the first) and all after it fail; 0: none
        std::optional<std::uint64_t> fail_at_offset;  // bytes before it are read, a read from it fails
    };

    FakeFileSystem();

    // Setting up. The directories above a path are made as needed; a path
    // already taken by another kind of file, or below a file, is a mistake
    // of the test and throws std::logic_error.
    void add_file(const std::string& path, std::string bytes, std::int64_t modified = 0);
    void add_directory(const std::string& path, std::int64_t modified = 0);
    // Something that is neither file nor directory (a FIFO, a device): it is
    // listed and found by stat(), and never opened.
    void add_other(const std::string& path);
    // A name that is listed but cannot be looked at (FileKind::unknown), as
    // in a directory that may be listed but not entered; stat() and opening
    // it answer unreadable.
    void add_unknown(const std::string& path);
    // No permission to read: opening or listing it answers unreadable;
    // stat() still finds it and what is in a directory can still be opened.
    void make_unreadable(const std::string& path);
    // Files written at that path (or in that directory) from now on are
    // terminals to their writers, as a log kept on /dev/tty is.
    void make_terminal(const std::string& path_or_directory);
    // Files written at that path from now on are to their writers the file
    // that the console writes to as well (a log named /dev/stdout).
    void make_console_file(const std::string& path_or_directory);
    // The time of last change that writing gives a file, calendar seconds.
    void set_now(std::int64_t seconds) { now_ = seconds; }

    // Faults. A fault for a directory applies to every name in it.
    void set_reads(const std::string& path, Reads reads);
    void fail_create(const std::string& path_or_directory);
    void fail_close(const std::string& path_or_directory);
    void fail_rename_to(const std::string& path_or_directory);
    // sync_to_disk of the directory (or of one in it) reports an error.
    void fail_sync(const std::string& directory);
    // From now on only so many more bytes fit on the disk (in all files);
    // a write that does not fit writes what fits and fails.
    void fill_disk_after(std::uint64_t bytes) { space_left_ = bytes; }

    // Looking at the result.
    bool exists(const std::string& path) const;
    // The bytes of a regular file; nothing for any other path.
    std::optional<std::string> contents(const std::string& path) const;
    // Everything done that succeeded, in order, by normalised path: files
    // opened for reading, directories listed, files created (create_new and
    // open_log), renames (from, to) and removals.
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& listed() const { return listed_; }
    const std::vector<std::string>& created() const { return created_; }
    const std::vector<std::pair<std::string, std::string>>& renamed() const { return renamed_; }
    const std::vector<std::string>& removed() const { return removed_; }
    // Every sync_to_disk of a directory that is there: the directory, how
    // many renames (of renamed()) had been done before it, and whether it
    // succeeded.
    struct Sync {
        std::string directory;
        std::size_t after_renames = 0;
        bool succeeded = true;
    };
    const std::vector<Sync>& synced() const { return synced_; }

    DirectoryListing list_directory(const std::string& directory) override;
    PathInfo stat(const std::string& path) override;
    OpenedInput open_for_reading(const std::string& path) override;
    std::unique_ptr<OutputFile> open_log(const std::string& path, LogOpenMode mode) override;
    CreateResult create_new(const std::string& path) override;
    // As open_log appending; counts as created.
    std::unique_ptr<OutputFile> open_for_appending(const std::string& path) override;
    RenameResult rename_without_replacing(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    // A directory is never renamed by this, nor replaced.
    bool rename_replacing(const std::string& from, const std::string& to) override;
    // Nothing to force in memory: a directory that is there is synced,
    // unless the test made it fail.
    bool sync_to_disk(const std::string& directory) override;
    // A regular file that is there is synced as sync_to_disk() of its
    // directory, and counted as that.
    bool sync_file_to_disk(const std::string& path) override;
    // Never waits: with one thread a lock that is held would be held for
    // ever, so a second lock on the same file answers nullptr at once,
    // whatever the patience. A file created for the lock counts as created.
    std::unique_ptr<FileLock> lock_exclusive(const std::string& path, std::chrono::milliseconds patience) override;
    // True while a lock is held on the file that path names.
    bool is_locked(const std::string& path) const;

    // What one file is, shared with the files opened on it.
    struct Inode {
        FileKind kind = FileKind::regular;
        std::string bytes;
        std::int64_t modified = 0;
        bool unreadable = false;
        bool locked = false;
    };

private:
    friend class FakeOutputFile;

    std::shared_ptr<Inode> find(const std::string& path) const;
    // The inode of a path's directory when it is one; nullptr otherwise.
    std::shared_ptr<Inode> parent_directory(const std::string& normalised) const;
    std::shared_ptr<Inode> add(const std::string& path, FileKind kind, std::int64_t modified);
    bool faulted(const std::set<std::string>& faults, const std::string& normalised) const;
    DirectoryEntry entry_of(const std::string& normalised, const Inode& inode) const;
    std::unique_ptr<OutputFile> writer_for(const std::string& normalised, std::shared_ptr<Inode> inode);

    std::map<std::string, std::shared_ptr<Inode>> nodes_;  // by normalised path
    std::map<std::string, Reads> reads_;
    std::set<std::string> failing_creates_;
    std::set<std::string> failing_closes_;
    std::set<std::string> failing_renames_;
    std::set<std::string> failing_syncs_;
    std::set<std::string> terminals_;
    std::set<std::string> console_files_;
    std::optional<std::uint64_t> space_left_;
    std::int64_t now_ = 0;
    std::vector<std::string> opened_;
    std::vector<std::string> listed_;
    std::vector<std::string> created_;
    std::vector<std::pair<std::string, std::string>> renamed_;
    std::vector<std::string> removed_;
    std::vector<Sync> synced_;
};

}  // namespace tallyrun::test
