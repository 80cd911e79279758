/*
 * Creates new files and writes them through a descriptor that the object owns until close() or the
 * destructor. A descriptor_ of -1 marks a closed file, on which write() and close() just answer
 * false. Both leave their error in error_ for failure_reason(), whereas the destructor reports
 * nothing, so a caller who needs the outcome must call close().
 */
#include "platform/output_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/file_calls_posix.h"

namespace tallyrun {

CreateResult create_new_output_file(const std::string& path, PosixOutputFile::Durability durability) {
    CreateResult result;
    // O_EXCL makes the check for the name and the creation one step, so two processes cannot both
    // create the file.
    const int descriptor =
        posix::open_retrying(posix::system_path(path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        result.status = errno == EEXIST ? CreateResult::Status::exists : CreateResult::Status::failed;
        result.reason = std::strerror(errno);
        return result;
    }
    result.status = CreateResult::Status::created;
    result.file = std::make_unique<PosixOutputFile>(descriptor, durability);
    return result;
}

PosixOutputFile::~PosixOutputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool PosixOutputFile::write(std::string_view bytes) {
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
        // A write may take only a part: when 4 of 10 bytes are taken, the other 6 go round again.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool PosixOutputFile::close() {
    if (descriptor_ < 0) {
        return false;
    }
    bool synced = true;
    if (durability_ == Durability::synced_at_close) {
        // A failed sync does not return early, as the descriptor must still be closed. If the
        // close fails too, its error replaces this one.
        synced = posix::fsync_retrying(descriptor_);
        if (!synced) {
            error_ = errno;
        }
    }
    // Not retried on EINTR: on Linux the descriptor is released even
    // then, and a second close could hit one opened meanwhile.
    bool closed = ::close(descriptor_) == 0;
    if (!closed) {
        error_ = errno;
    }
    descriptor_ = -1;
    return synced && closed;
}

std::string PosixOutputFile::failure_reason() const { return error_ != 0 ? std::strerror(error_) : std::string(); }

bool PosixOutputFile::is_terminal() const { return descriptor_ >= 0 && isatty(descriptor_) == 1; }

bool PosixOutputFile::is_standard_output_file() const {
    struct stat own {};
    struct stat output {};
    // Device and inode together identify a file, whatever path it was opened by.
    return descriptor_ >= 0 && fstat(descriptor_, &own) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           own.st_dev == output.st_dev && own.st_ino == output.st_ino;
}

}  // namespace tallyrun
