#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/directory_listing.h"
#include "platform/dos_path.h"
#include "platform/file_calls_posix.h"
#include "platform/file_lock_posix.h"
#include "platform/input_file_posix.h"
#include "platform/output_file_posix.h"
#include "platform/real_file_system.h"

// What every POSIX system does alike: listing, opening, creating, renaming,
// removing and locking. The ways of publishing a message and of making the
// directory durable, where Linux has calls of its own, are in
// real_file_system_linux.cpp and real_file_system_portable.cpp.
namespace tallyrun {

using namespace posix;

namespace {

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
    return listing_by_name(
        [&](const std::function<void(DirectoryEntry &&)>& take) { return visit(directory, with_details, take); });
}

}  // namespace

DirectoryListing RealFileSystem::list_directory(const std::string& directory) { return list(directory, true); }

DirectoryListing RealFileSystem::list_names(const std::string& directory) { return list(directory, false); }

FileStatus RealFileSystem::visit_names(const std::string& directory,
                                       const std::function<void(const DirectoryEntry&)>& take) {
    return visit(directory, false, [&take](DirectoryEntry&& entry) { take(entry); });
}

std::string RealFileSystem::listing_failure_reason(const std::string& directory) {
    DIR* dir = opendir(system_path(directory));
    if (dir == nullptr) {
        return std::strerror(errno);
    }
    closedir(dir);
    return {};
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

NameKind RealFileSystem::name_kind(const std::string& path) {
    struct stat info {};
    if (::lstat(system_path(path), &info) != 0) {
        return status_of_errno(errno) == FileStatus::missing ? NameKind::none : NameKind::other;
    }
    if (S_ISREG(info.st_mode)) {
        return NameKind::regular;
    }
    if (S_ISDIR(info.st_mode)) {
        return NameKind::directory;
    }
    if (S_ISLNK(info.st_mode)) {
        return NameKind::symbolic_link;
    }
    if (S_ISFIFO(info.st_mode)) {
        return NameKind::fifo;
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return NameKind::device;
    }
    return NameKind::other;
}

std::unique_ptr<OutputFile> RealFileSystem::open_log(const std::string& path, LogOpenMode mode) {
    // O_NOFOLLOW: a link in the log's place would have the run write, or
    // empty, a file of someone else; O_NONBLOCK: a FIFO must not hold the
    // open; O_TRUNC not before the file is known to be a regular one.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                      (mode == LogOpenMode::append ? O_APPEND : 0);
    const int descriptor = open_regular_file(system_path(path), flags, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    if (mode == LogOpenMode::truncate && ftruncate(descriptor, 0) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<PosixOutputFile>(descriptor);
}

CreateResult RealFileSystem::create_new(const std::string& path) {
    return create_new_output_file(path, PosixOutputFile::Durability::as_written);
}

std::unique_ptr<OutputFile> RealFileSystem::open_for_appending(const std::string& path) {
    // O_NONBLOCK keeps a FIFO of that name from holding the open until a
    // reader comes; only a regular file is kept.
    const int descriptor = open_regular_file(
        system_path(path), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    return std::make_unique<PosixOutputFile>(descriptor);
}

bool RealFileSystem::remove(const std::string& path) { return unlink(system_path(path)) == 0; }

bool RealFileSystem::sync_file_to_disk(const std::string& path) {
    // Read-only is open enough for fsync(); a link in the file's place is
    // not followed, and nothing but a regular file is forced.
    const int file = open_regular_file(system_path(path), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (file < 0) {
        return false;
    }
    const bool file_synced = fsync_retrying(file);
    ::close(file);
    // The name, which a rename put in place, lives in the directory.
    const int directory = open_retrying(system_path(split_path(path).directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return false;
    }
    const bool directory_synced = fsync_retrying(directory);
    ::close(directory);
    return file_synced && directory_synced;
}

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

}  // namespace tallyrun
