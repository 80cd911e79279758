#include "platform/unnamed_file_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/file_calls_posix.h"

namespace tallyrun {

ProcPath::ProcPath(int descriptor) {
    constexpr std::string_view PREFIX = "/proc/self/fd/";
    std::memcpy(text_, PREFIX.data(), PREFIX.size());
    // Room for every int; the last byte stays the NUL.
    const std::to_chars_result end = std::to_chars(text_ + PREFIX.size(), text_ + sizeof text_ - 1, descriptor);
    *end.ptr = '\0';
}

bool proc_names(int descriptor) {
    struct stat open_file {};
    struct stat named {};
    return fstat(descriptor, &open_file) == 0 && ::stat(ProcPath(descriptor).c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool UnnamedFile::complete() {
    if (completed_ || descriptor_ < 0) {
        return false;
    }
    completed_ = true;
    return true;
}

RenameResult UnnamedFile::publish(const std::string& path) {
    if (!completed_ || descriptor_ < 0) {
        return RenameResult::failed;
    }
    const char* name = posix::system_path(path);
    int linked = -1;
    if (!link_through_proc_) {
        linked = linkat(descriptor_, "", AT_FDCWD, name, AT_EMPTY_PATH);
        // ENOENT: the privilege is wanting (or the directory has gone,
        // which the link through /proc reports the same way).
        link_through_proc_ = linked != 0 && errno == ENOENT;
    }
    if (link_through_proc_) {
        linked = linkat(AT_FDCWD, ProcPath(descriptor_).c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW);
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

}  // namespace tallyrun
