#include "platform/real_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>  // renameat2
#include <cstring>
#include <memory>
#include <optional>

#include "platform/dos_path.h"
#include "platform/hidden_temporary.h"

namespace tallyrun {
namespace {

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::regular;
    }
    return S_ISDIR(mode) ? FileKind::directory : FileKind::other;
}

DirectoryEntry entry_of(std::string name, const struct stat& info) {
    DirectoryEntry entry;
    entry.name = std::move(name);
    entry.kind = kind_of(info.st_mode);
    entry.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    entry.modified = static_cast<std::int64_t>(info.st_mtime);
    return entry;
}

// No such name, or a component of the path that is no directory: the file
// is not there. Anything else means it is there but out of reach.
FileStatus status_of_errno(int error) {
    return error == ENOENT || error == ENOTDIR ? FileStatus::missing : FileStatus::unreadable;
}

// The empty path names the current directory, as for the user.
const char* system_path(const std::string& path) { return path.empty() ? "." : path.c_str(); }

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int descriptor = -1;
    do {
        descriptor = ::open(path, flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Opens the path as open_retrying does and keeps the descriptor only when
// it is a regular file: -1 for anything else (a FIFO, a device, a
// directory), which is closed again.
int open_regular_file(const char* path, int flags, mode_t mode) {
    const int descriptor = open_retrying(path, flags, mode);
    if (descriptor < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

class PosixInputFile final : public InputFile {
public:
    PosixInputFile(int descriptor, DirectoryEntry info) : descriptor_(descriptor), info_(std::move(info)) {}
    ~PosixInputFile() override { ::close(descriptor_); }
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    long read(char* buffer, std::size_t size) override {
        size = std::min<std::size_t>(size, SSIZE_MAX);
        for (;;) {
            ssize_t got = ::read(descriptor_, buffer, size);
            if (got >= 0) {
                return got;
            }
            if (errno != EINTR) {
                error_ = errno;
                return -1;
            }
        }
    }

    bool seek(std::int64_t offset) override {
        if (offset >= 0 && lseek(descriptor_, offset, SEEK_SET) == offset) {
            return true;
        }
        error_ = offset < 0 ? EINVAL : errno;
        return false;
    }

    const DirectoryEntry& info() const override { return info_; }

    std::string failure_reason() const override { return error_ != 0 ? std::strerror(error_) : std::string(); }

private:
    int descriptor_;
    DirectoryEntry info_;
    int error_ = 0;  // of the last read or seek that failed
};

class PosixOutputFile final : public OutputFile {
public:
    explicit PosixOutputFile(int descriptor) : descriptor_(descriptor) {}
    ~PosixOutputFile() override {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    PosixOutputFile(const PosixOutputFile&) = delete;
    PosixOutputFile& operator=(const PosixOutputFile&) = delete;

    bool write(std::string_view bytes) override {
        if (descriptor_ < 0) {
            return false;
        }
        while (!bytes.empty()) {
            const std::size_t size = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
            ssize_t written = ::write(descriptor_, bytes.data(), size);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // A write that takes nothing without an error is a full disk.
                error_ = written < 0 ? errno : ENOSPC;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    bool close() override {
        if (descriptor_ < 0) {
            return false;
        }
        // Not retried on EINTR: on Linux the descriptor is released even
        // then, and a second close could hit one opened meanwhile.
        bool closed = ::close(descriptor_) == 0;
        if (!closed) {
            error_ = errno;
        }
        descriptor_ = -1;
        return closed;
    }

    std::string failure_reason() const override { return error_ != 0 ? std::strerror(error_) : std::string(); }

    bool is_terminal() const override { return descriptor_ >= 0 && isatty(descriptor_) == 1; }

    bool is_standard_output_file() const override {
        struct stat own {};
        struct stat output {};
        return descriptor_ >= 0 && fstat(descriptor_, &own) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
               own.st_dev == output.st_dev && own.st_ino == output.st_ino;
    }

private:
    int descriptor_;
    int error_ = 0;  // of the last write or close that failed
};

// The path of the descriptor's own file under /proc, which a link follows
// to the file itself.
std::string proc_path_of(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// True when /proc names the open file: without it an unnamed file could
// not be linked by a process without the privilege of AT_EMPTY_PATH.
bool proc_names(int descriptor) {
    struct stat open_file {};
    struct stat named {};
    return fstat(descriptor, &open_file) == 0 && ::stat(proc_path_of(descriptor).c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// A file of the directory that has no name until it is linked under one.
class UnnamedFile final : public UnpublishedFile {
public:
    UnnamedFile(int descriptor, bool& link_through_proc)
        : output_(descriptor), descriptor_(descriptor), link_through_proc_(link_through_proc) {}
    // Closing the only descriptor of a file that has no name frees it.
    ~UnnamedFile() override = default;
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    bool write(std::string_view bytes) override { return !completed_ && output_.write(bytes); }

    // The descriptor stays open for the link; every write went to the file
    // system at once, so there is nothing more to end.
    bool complete() override {
        if (completed_ || descriptor_ < 0) {
            return false;
        }
        completed_ = true;
        return true;
    }

    RenameResult publish(const std::string& path) override {
        if (!completed_ || descriptor_ < 0) {
            return RenameResult::failed;
        }
        const char* name = system_path(path);
        int linked = -1;
        if (!link_through_proc_) {
            linked = linkat(descriptor_, "", AT_FDCWD, name, AT_EMPTY_PATH);
            // ENOENT: the privilege is wanting (or the directory has gone,
            // which the link through /proc reports the same way).
            link_through_proc_ = linked != 0 && errno == ENOENT;
        }
        if (link_through_proc_) {
            linked = linkat(AT_FDCWD, proc_path_of(descriptor_).c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
        }
        if (linked != 0) {
            return errno == EEXIST ? RenameResult::taken : RenameResult::failed;
        }
        descriptor_ = -1;
        // Closing reports no error on a file system with unnamed files;
        // should one, the message under its name is not trusted.
        if (!output_.close()) {
            unlink(name);
            return RenameResult::failed;
        }
        return RenameResult::renamed;
    }

    std::string failure_reason() const override { return output_.failure_reason(); }

private:
    PosixOutputFile output_;  // owns the descriptor
    int descriptor_;          // -1 once published
    bool completed_ = false;
    bool& link_through_proc_;
};

// An unnamed file refused for the directory's file system or the kernel
// (rather than for the directory itself): the hidden temporary serves.
bool unnamed_files_refused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

class PosixFileLock final : public FileLock {
public:
    explicit PosixFileLock(int descriptor) : descriptor_(descriptor) {}
    // Closing the only descriptor of this open lets the lock go.
    ~PosixFileLock() override { ::close(descriptor_); }
    PosixFileLock(const PosixFileLock&) = delete;
    PosixFileLock& operator=(const PosixFileLock&) = delete;

private:
    int descriptor_;
};

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t seconds = now.tv_sec;
    return seconds * 1000 + now.tv_nsec / 1000000;
}

void sleep_ms(long milliseconds) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// True while the path names the file open as descriptor: a holder that
// replaced the file by a rename before letting go has left this one behind.
bool still_named(int descriptor, const char* path) {
    struct stat open_file {};
    struct stat named {};
    return fstat(descriptor, &open_file) == 0 && ::lstat(path, &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

// The kind that a directory entry records, or nothing to be learnt from it
// (a link, which is followed, or a file system that records no kinds).
std::optional<FileKind> recorded_kind(unsigned char type) {
    switch (type) {
        case DT_REG: return FileKind::regular;
        case DT_DIR: return FileKind::directory;
        case DT_FIFO:
        case DT_CHR:
        case DT_BLK:
        case DT_SOCK: return FileKind::other;
        default: return std::nullopt;
    }
}

// Hands every name of the directory to take as it is read. with_details:
// every name asked after (fstatat) for its size and time; otherwise only
// those whose kind the directory does not record.
FileStatus visit(const std::string& directory, bool with_details, const std::function<void(DirectoryEntry&&)>& take) {
    // Closed also when take throws.
    std::unique_ptr<DIR, int (*)(DIR*)> open_dir(opendir(system_path(directory)), closedir);
    DIR* dir = open_dir.get();
    if (dir == nullptr) {
        return status_of_errno(errno);
    }
    const int descriptor = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* found = readdir(dir);
        if (found == nullptr) {
            break;
        }
        std::string name = found->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (std::optional<FileKind> kind = recorded_kind(found->d_type); kind && !with_details) {
            DirectoryEntry entry;
            entry.name = std::move(name);
            entry.kind = *kind;
            take(std::move(entry));
            continue;
        }
        struct stat info {};
        if (fstatat(descriptor, name.c_str(), &info, 0) == 0) {
            take(entry_of(std::move(name), info));
        } else if (fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link that leads nowhere (or in a circle): the link's own
            // size and time, but never a file to be read.
            DirectoryEntry entry = entry_of(std::move(name), info);
            entry.kind = FileKind::other;
            take(std::move(entry));
        } else if (errno != ENOENT) {
            // There, but nothing more is to be learnt of it.
            DirectoryEntry entry;
            entry.name = std::move(name);
            entry.kind = FileKind::unknown;
            take(std::move(entry));
        }
        // Otherwise the name went away while the directory was read.
    }
    const int read_error = errno;
    open_dir.reset();
    return read_error != 0 ? FileStatus::unreadable : FileStatus::ok;
}

DirectoryListing list(const std::string& directory, bool with_details) {
    DirectoryListing listing;
    listing.status = visit(directory, with_details,
                           [&listing](DirectoryEntry&& entry) { listing.entries.push_back(std::move(entry)); });
    if (listing.status != FileStatus::ok) {
        listing.entries.clear();
        return listing;
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return listing;
}

}  // namespace

DirectoryListing RealFileSystem::list_directory(const std::string& directory) { return list(directory, true); }

DirectoryListing RealFileSystem::list_names(const std::string& directory) { return list(directory, false); }

FileStatus RealFileSystem::visit_names(const std::string& directory,
                                       const std::function<void(const DirectoryEntry&)>& take) {
    return visit(directory, false, [&take](DirectoryEntry&& entry) { take(entry); });
}

PathInfo RealFileSystem::stat(const std::string& path) {
    PathInfo found;
    struct stat info {};
    if (::stat(system_path(path), &info) != 0) {
        found.status = status_of_errno(errno);
        return found;
    }
    found.status = FileStatus::ok;
    found.entry = entry_of(file_name_of(path), info);
    return found;
}

namespace {

OpenedInput open_input(const std::string& path, int extra_flags) {
    OpenedInput opened;
    // Without O_NONBLOCK opening a FIFO would wait for a writer; a regular
    // file reads the same with it.
    int descriptor = open_retrying(system_path(path), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags);
    if (descriptor < 0) {
        opened.status = status_of_errno(errno);
        opened.reason = std::strerror(errno);
        return opened;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        opened.reason = S_ISDIR(info.st_mode) ? "it is a directory" : "it is no regular file";
        ::close(descriptor);
        opened.status = FileStatus::unreadable;
        return opened;
    }
    opened.status = FileStatus::ok;
    opened.file = std::make_unique<PosixInputFile>(descriptor, entry_of(file_name_of(path), info));
    return opened;
}

}  // namespace

OpenedInput RealFileSystem::open_for_reading(const std::string& path) { return open_input(path, 0); }

// A link there fails with ELOOP: something, not nothing, so unreadable.
OpenedInput RealFileSystem::open_own_file_for_reading(const std::string& path) { return open_input(path, O_NOFOLLOW); }

std::unique_ptr<OutputFile> RealFileSystem::open_log(const std::string& path, LogOpenMode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == LogOpenMode::truncate ? O_TRUNC : O_APPEND);
    int descriptor = open_retrying(system_path(path), flags, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::make_unique<PosixOutputFile>(descriptor);
}

CreateResult RealFileSystem::create_new(const std::string& path) {
    CreateResult result;
    int descriptor = open_retrying(system_path(path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        result.status = errno == EEXIST ? CreateResult::Status::exists : CreateResult::Status::failed;
        result.reason = std::strerror(errno);
        return result;
    }
    result.status = CreateResult::Status::created;
    result.file = std::make_unique<PosixOutputFile>(descriptor);
    return result;
}

std::unique_ptr<OutputFile> RealFileSystem::open_for_appending(const std::string& path) {
    // O_NONBLOCK keeps a FIFO of that name from holding the open until a
    // reader comes; only a regular file is kept.
    const int descriptor =
        open_regular_file(system_path(path), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::make_unique<PosixOutputFile>(descriptor);
}

RenameResult RealFileSystem::rename_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, system_path(from), AT_FDCWD, system_path(to), RENAME_NOREPLACE) == 0) {
        return RenameResult::renamed;
    }
    if (errno == EEXIST) {
        return RenameResult::taken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return RenameResult::failed;
    }
    if (link(system_path(from), system_path(to)) != 0) {
        return errno == EEXIST ? RenameResult::taken : RenameResult::failed;
    }
    unlink(system_path(from));
    return RenameResult::renamed;
}

UnpublishedResult RealFileSystem::create_unpublished(const std::string& directory, const std::string& hidden_name) {
    if (way_ != Way::hidden_temporary) {
        const int descriptor = open_retrying(system_path(directory), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor >= 0 && (way_ == Way::unnamed || proc_names(descriptor))) {
            way_ = Way::unnamed;
            UnpublishedResult result;
            result.status = CreateResult::Status::created;
            result.file = std::make_unique<UnnamedFile>(descriptor, link_through_proc_);
            return result;
        }
        const int error = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        if (way_ == Way::unnamed || (descriptor < 0 && !unnamed_files_refused(error))) {
            // A directory that takes no file now: the way stays as it is.
            UnpublishedResult refused;
            refused.reason = std::strerror(error);
            return refused;
        }
        way_ = Way::hidden_temporary;
    }
    return create_hidden_temporary(*this, directory + hidden_name);
}

bool RealFileSystem::remove(const std::string& path) { return unlink(system_path(path)) == 0; }

bool RealFileSystem::rename_replacing(const std::string& from, const std::string& to) {
    return ::rename(system_path(from), system_path(to)) == 0;
}

std::unique_ptr<FileLock> RealFileSystem::lock_exclusive(const std::string& path, std::chrono::milliseconds patience) {
    const char* name = system_path(path);
    const std::int64_t deadline = monotonic_ms() + patience.count();
    long pause = 1;
    int replacements = 0;
    for (;;) {
        // O_NONBLOCK: a FIFO of that name must not make the run wait.
        const int descriptor =
            open_regular_file(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            return nullptr;
        }
        int locked = -1;
        do {
            locked = flock(descriptor, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked == 0 && still_named(descriptor, name)) {
            return std::make_unique<PosixFileLock>(descriptor);
        }
        const bool busy = locked != 0 && errno == EWOULDBLOCK;
        ::close(descriptor);
        if (locked != 0 && !busy) {
            return nullptr;  // a file system that has no locks
        }
        // Busy, or granted on a file that has been replaced since: the
        // file now named is tried while patience lasts. A replaced one is
        // tried again at once, a few times even without patience, since no
        // one holds its successor yet.
        const bool replaced_again = !busy && ++replacements > 3;
        if (monotonic_ms() >= deadline && (busy || replaced_again)) {
            return nullptr;
        }
        if (busy || replaced_again) {
            sleep_ms(pause);
            pause = std::min(pause * 2, 20L);
        }
    }
}

bool RealFileSystem::sync_to_disk(const std::string& directory) {
    int descriptor = open_retrying(system_path(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool file_system_synced = syncfs(descriptor) == 0;
    const bool directory_synced = fsync(descriptor) == 0;
    ::close(descriptor);
    return file_system_synced && directory_synced;
}

}  // namespace tallyrun
