#pragma once

#include "platform/file_system.h"

namespace tallyrun {

// The machine's own file system: POSIX calls (real_file_system_posix.cpp,
// with Linux's own calls where it has them) or the Windows API
// (real_file_system_windows.cpp), whichever the build is for. Its only
// state is the way it publishes files, chosen at the first
// create_unpublished(), so any number of instances may be used side by
// side.
class RealFileSystem final : public FileSystem {
public:
    // unnamed_where_possible: unnamed files (O_TMPFILE) wherever the file
    // system and the kernel have them; hidden_temporary: never, as on a
    // file system without them.
    enum class Publishing { unnamed_where_possible, hidden_temporary };
    explicit RealFileSystem(Publishing publishing = Publishing::unnamed_where_possible)
        : way_(publishing == Publishing::hidden_temporary ? Way::hidden_temporary : Way::undecided) {}

    DirectoryListing list_directory(const std::string& directory) override;
    // The kind as the directory itself records it, where it does: a link,
    // or a name of a file system that records no kinds, is still asked
    // after, and gets its size and time.
    DirectoryListing list_names(const std::string& directory) override;
    // readdir() as it goes, the same kinds as list_names().
    std::string listing_failure_reason(const std::string& directory) override;
    FileStatus visit_names(const std::string& directory,
                           const std::function<void(const DirectoryEntry&)>& visit) override;
    PathInfo stat(const std::string& path) override;
    OpenedInput open_for_reading(const std::string& path) override;
    OpenedInput open_own_file_for_reading(const std::string& path) override;
    NameKind name_kind(const std::string& path) override;
    std::unique_ptr<OutputFile> open_log(const std::string& path, LogOpenMode mode) override;
    CreateResult create_new(const std::string& path) override;
    std::unique_ptr<OutputFile> open_for_appending(const std::string& path) override;
    // Where the system or the file system has no rename that never
    // replaces, a hard link to the new name (which refuses the same way)
    // and the old name removed.
    RenameResult rename_without_replacing(const std::string& from, const std::string& to) override;
    // The first call chooses the way for all that follow: an unnamed file
    // of the directory (O_TMPFILE), linked under its name when published
    // (linkat, which never replaces), where the file system makes one and
    // /proc can name it to the link should AT_EMPTY_PATH need a privilege
    // the process lacks; the hidden temporary otherwise. An unnamed file
    // leaves nothing at all when the process is killed.
    UnpublishedResult create_unpublished(const std::string& directory, const std::string& hidden_name) override;
    // True once create_unpublished() has chosen unnamed files.
    bool publishes_unnamed() const { return way_ == Way::unnamed; }
    // True when this build makes unnamed files where the file system has
    // them (Linux); false where it always publishes by a hidden name.
    static bool builds_unnamed_files();
    bool remove(const std::string& path) override;
    bool rename_replacing(const std::string& from, const std::string& to) override;
    // POSIX: flock(), which every open of the file holds on its own (two
    // locks in one process exclude each other as two processes do) and
    // which Linux also keeps across NFS clients. Windows: LockFileEx() on
    // a companion file, the path and ".lck" (real_file_system_windows.cpp
    // says why), there while the lock is held, which a replaced file does
    // not take with it. While the
    // lock is busy it is tried again every few milliseconds until patience
    // is used up.
    std::unique_ptr<FileLock> lock_exclusive(const std::string& path, std::chrono::milliseconds patience) override;
    // On Linux syncfs() on the directory's descriptor, then fsync() of it,
    // the second even when the first fails. Where syncfs() is not to be
    // had, every published file was forced onto the disk as it was closed,
    // and only the directory is left to fsync().
    bool sync_to_disk(const std::string& directory) override;
    // fsync() of the file and of its directory (on Windows the file's
    // buffers flushed, then its directory as sync_to_disk() does).
    bool sync_file_to_disk(const std::string& path) override;

private:
    enum class Way { undecided, unnamed, hidden_temporary };
    Way way_;
    // Set once a link with AT_EMPTY_PATH has been refused for want of the
    // privilege: the files are linked through /proc/self/fd from then on.
    bool link_through_proc_ = false;
};

}  // namespace tallyrun
