/*
 * Turns stat() results and errno values into the platform layer's own types, and wraps open, fsync
 * and nanosleep so that a signal does not cut them short. Nothing is kept between calls; a
 * descriptor returned is the caller's to close.
 */
#include "platform/file_calls_posix.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace tallyrun::posix {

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
    // st_size is signed, so a negative one must not turn into a huge unsigned size.
    entry.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    entry.modified = static_cast<std::int64_t>(info.st_mtime);
    return entry;
}

FileStatus status_of_errno(int error) {
    return error == ENOENT || error == ENOTDIR ? FileStatus::missing : FileStatus::unreadable;
}

int open_retrying(const char* path, int flags, mode_t mode) {
    int descriptor = -1;
    do {
        descriptor = ::open(path, flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool fsync_retrying(int descriptor) {
    int result = -1;
    do {
        result = fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

int open_regular_file(const char* path, int flags, mode_t mode) {
    const int descriptor = open_retrying(path, flags, mode);
    if (descriptor < 0) {
        return -1;
    }
    struct stat info {};
    // Asked of the descriptor, not the path, so the answer holds for the file opened even if the
    // name has since been replaced.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool still_named(int descriptor, const char* path) {
    struct stat open_file {};
    struct stat named {};
    // Device and inode together identify a file. lstat() does not follow a link, so a symbolic
    // link put at path does not match.
    return fstat(descriptor, &open_file) == 0 && ::lstat(path, &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::int64_t seconds = now.tv_sec;
    // 2 s and 345678901 ns give 2345.
    return seconds * 1000 + now.tv_nsec / 1000000;
}

void sleep_ms(long milliseconds) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    // nanosleep() leaves the time remaining in pause, so an interrupted sleep goes on with the
    // rest only.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace tallyrun::posix
