#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/file_system.h"

// The few POSIX calls and answers that every POSIX file of the platform
// layer shares: kinds and entries of a stat(), the status of an errno, and
// opens that go on after a signal.
namespace tallyrun::posix {

FileKind kind_of(mode_t mode);

DirectoryEntry entry_of(std::string name, const struct stat& info);

// No such name, or a component of the path that is no directory: the file
// is not there. Anything else means it is there but out of reach.
FileStatus status_of_errno(int error);

// The empty path names the current directory, as for the user.
inline const char* system_path(const std::string& path) { return path.empty() ? "." : path.c_str(); }

// open(), tried again when a signal interrupts it.
int open_retrying(const char* path, int flags, mode_t mode = 0);

// fsync(), tried again when a signal interrupts it; false with errno set
// when the system reports that something could not be written.
bool fsync_retrying(int descriptor);

// Opens the path as open_retrying does and keeps the descriptor only when
// it is a regular file: -1 for anything else (a FIFO, a device, a
// directory), which is closed again.
int open_regular_file(const char* path, int flags, mode_t mode);

// True while the path names the file open as descriptor: a holder that
// replaced the file by a rename before letting go has left this one behind.
bool still_named(int descriptor, const char* path);

// Milliseconds of a clock that only goes forward, and a pause of so many.
std::int64_t monotonic_ms();
void sleep_ms(long milliseconds);

}  // namespace tallyrun::posix
