#pragma once

#include "platform/file_system.h"

namespace tallyrun {

// The machine's own file system through POSIX calls. It keeps no state, so
// any number of instances may be used side by side.
class RealFileSystem final : public FileSystem {
public:
    DirectoryListing list_directory(const std::string& directory) override;
    // The kind as the directory itself records it, where it does: a link,
    // or a name of a file system that records no kinds, is still asked
    // after, and gets its size and time.
    DirectoryListing list_names(const std::string& directory) override;
    // readdir() as it goes, the same kinds as list_names().
    FileStatus visit_names(const std::string& directory,
                           const std::function<void(const DirectoryEntry&)>& visit) override;
    PathInfo stat(const std::string& path) override;
    OpenedInput open_for_reading(const std::string& path) override;
    OpenedInput open_own_file_for_reading(const std::string& path) override;
    std::unique_ptr<OutputFile> open_log(const std::string& path, LogOpenMode mode) override;
    CreateResult create_new(const std::string& path) override;
    std::unique_ptr<OutputFile> open_for_appending(const std::string& path) override;
    // Where the file system refuses a rename that never replaces, a hard
    // link to the new name (which refuses the same way) and the old name
    // removed.
    RenameResult rename_without_replacing(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool rename_replacing(const std::string& from, const std::string& to) override;
    // flock(), which every open of the file holds on its own (two locks in
    // one process exclude each other as two processes do) and which Linux
    // also keeps across NFS clients. While the lock is busy it is tried
    // again every few milliseconds until patience is used up.
    std::unique_ptr<FileLock> lock_exclusive(const std::string& path,
                                             std::chrono::milliseconds patience) override;
    // syncfs() on the directory's descriptor, then fsync() of it, the
    // second even when the first fails.
    bool sync_to_disk(const std::string& directory) override;
};

}  // namespace tallyrun
