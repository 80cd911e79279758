/*
 * Reads and seeks on a POSIX descriptor, keeping the error number of the last failure for
 * failure_reason.
 */
#include "platform/input_file_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace tallyrun {

PosixInputFile::~PosixInputFile() { ::close(descriptor_); }

long PosixInputFile::read(char* buffer, std::size_t size) {
    // POSIX does not define the result of a larger request.
    size = std::min<std::size_t>(size, SSIZE_MAX);
    for (;;) {
        ssize_t got = ::read(descriptor_, buffer, size);
        if (got >= 0) {
            return got;
        }
        // A signal that interrupts the read before any data arrives is no failure; the read is
        // tried again.
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

bool PosixInputFile::seek(std::int64_t offset) {
    if (offset >= 0 && lseek(descriptor_, offset, SEEK_SET) == offset) {
        return true;
    }
    error_ = offset < 0 ? EINVAL : errno;
    return false;
}

std::string PosixInputFile::failure_reason() const { return error_ != 0 ? std::strerror(error_) : std::string(); }

}  // namespace tallyrun
