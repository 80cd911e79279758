#include "platform/dry_run_file_system.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_path.h"

namespace tallyrun {
namespace {

// A file that takes every byte and keeps none.
class DroppingOutputFile final : public OutputFile {
public:
    // The count is shared, so a file still open may outlive the file system that made it.
    explicit DroppingOutputFile(std::shared_ptr<std::uint64_t> counted) : counted_(std::move(counted)) {}
    bool write(std::string_view bytes) override {
        if (closed_) {
            return false;
        }
        *counted_ += bytes.size();
        return true;
    }
    bool close() override {
        // Only the first close succeeds; from then on write refuses and counts nothing.
        const bool was_open = !closed_;
        closed_ = true;
        return was_open;
    }
    bool is_terminal() const override { return false; }
    bool is_standard_output_file() const override { return false; }

private:
    std::shared_ptr<std::uint64_t> counted_;
    bool closed_ = false;
};

// Being handed one is the whole grant: it holds nothing, and destroying it releases nothing.
class NoLock final : public FileLock {};

// The directory a path names a file in: empty for the current one.
std::string directory_of(const std::string& path) {
    return path.substr(0, name_start_of(path));
}

}  // namespace

DirectoryListing DryRunFileSystem::list_directory(const std::string& directory) {
    return files_.list_directory(directory);
}

PathInfo DryRunFileSystem::stat(const std::string& path) { return files_.stat(path); }

OpenedInput DryRunFileSystem::open_for_reading(const std::string& path) { return files_.open_for_reading(path); }

OpenedInput DryRunFileSystem::open_own_file_for_reading(const std::string& path) {
    return files_.open_own_file_for_reading(path);
}

bool DryRunFileSystem::exists(const std::string& path) {
    // The run's own record comes before the disk. Further down, an unreadable name counts as
    // existing, since only missing means that the name is free.
    if (made_.contains(path)) {
        return true;
    }
    return !removed_.contains(path) && files_.stat(path).status != FileStatus::missing;
}

bool DryRunFileSystem::could_make(const std::string& path) {
    // The directory is looked up on the disk alone. For netmail/3.msg it is netmail/, for a bare
    // name the empty path, which stands for the current directory.
    const PathInfo directory = files_.stat(directory_of(path));
    if (directory.status != FileStatus::ok || directory.entry.kind != FileKind::directory) {
        return false;
    }
    const PathInfo target = files_.stat(path);
    return made_.contains(path) || removed_.contains(path) || target.status == FileStatus::missing ||
           (target.status == FileStatus::ok && target.entry.kind != FileKind::directory);
}

void DryRunFileSystem::make(const std::string& path) {
    removed_.erase(path);
    made_.insert(path);
}

void DryRunFileSystem::drop(const std::string& path) {
    made_.erase(path);
    // A name of the disk stays gone, even when the run had made it anew.
    if (files_.stat(path).status != FileStatus::missing) {
        // Without this entry, exists would fall back to the disk and find the old file there
        // again.
        removed_.insert(path);
    }
}

std::unique_ptr<OutputFile> DryRunFileSystem::open_log(const std::string& path, LogOpenMode) {
    // As the real log is refused: anything there but a regular file.
    const NameKind there = files_.name_kind(path);
    if (!could_make(path) || (there != NameKind::none && there != NameKind::regular && !made_.contains(path))) {
        return nullptr;
    }
    return std::make_unique<DroppingOutputFile>(bytes_dropped_);
}

std::unique_ptr<OutputFile> DryRunFileSystem::open_for_appending(const std::string& path) {
    if (!could_make(path)) {
        return nullptr;
    }
    const NameKind there = files_.name_kind(path);
    if (there != NameKind::none && there != NameKind::regular && !made_.contains(path)) {
        return nullptr;
    }
    return std::make_unique<DroppingOutputFile>(bytes_dropped_);
}

CreateResult DryRunFileSystem::create_new(const std::string& path) {
    CreateResult result;
    // Asked first, so that an existing directory is reported as exists and not as a failure.
    if (exists(path)) {
        result.status = CreateResult::Status::exists;
    } else if (could_make(path)) {
        make(path);
        result.status = CreateResult::Status::created;
        result.file = std::make_unique<DroppingOutputFile>(bytes_dropped_);
    } else {
        // What the system would say, so that the error reads as the real
        // run's.
        const PathInfo directory = files_.stat(directory_of(path));
        result.reason =
            std::strerror(directory.status == FileStatus::missing                                             ? ENOENT
                          : directory.status != FileStatus::ok || directory.entry.kind != FileKind::directory ? ENOTDIR
                                                                                                              : EISDIR);
    }
    return result;
}

RenameResult DryRunFileSystem::rename_without_replacing(const std::string& from, const std::string& to) {
    if (!exists(from)) {
        return RenameResult::failed;
    }
    if (exists(to)) {
        return RenameResult::taken;
    }
    if (!could_make(to)) {
        return RenameResult::failed;
    }
    // The names change only after every check has passed, so a refused rename leaves both sets as
    // they were.
    drop(from);
    make(to);
    return RenameResult::renamed;
}

bool DryRunFileSystem::remove(const std::string& path) {
    if (!exists(path)) {
        return false;
    }
    if (!made_.contains(path) && files_.stat(path).entry.kind == FileKind::directory) {
        return false;
    }
    drop(path);
    return true;
}

bool DryRunFileSystem::rename_replacing(const std::string& from, const std::string& to) {
    if (!exists(from) || !could_make(to)) {
        return false;
    }
    // from must go before to is made: when both are the same path, the other order would end with
    // the name gone.
    drop(from);
    make(to);
    return true;
}

std::unique_ptr<FileLock> DryRunFileSystem::lock_exclusive(const std::string& path, std::chrono::milliseconds) {
    // Nothing is written, so nothing needs keeping apart from other runs;
    // the lock is refused only where a real one could not be had.
    if (!exists(path) && !could_make(path)) {
        return nullptr;
    }
    // The kind is asked only of a file that exists: for a missing one the entry keeps its default
    // kind, other, and a lock file still to be created would be refused.
    if (!made_.contains(path) && exists(path) && files_.stat(path).entry.kind != FileKind::regular) {
        return nullptr;
    }
    return std::make_unique<NoLock>();
}

// Nothing was written, so there is nothing to force to the disk; a sync of
// what is no directory fails as a real one would.
bool DryRunFileSystem::sync_to_disk(const std::string& directory) {
    PathInfo info = files_.stat(directory);
    return info.status == FileStatus::ok && info.entry.kind == FileKind::directory;
}

}  // namespace tallyrun
