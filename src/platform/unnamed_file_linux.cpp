#include "platform/unnamed_file_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls_posix.h"

namespace tallyrun {

std::string proc_path_of(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

bool proc_names(int descriptor) {
    struct stat open_file {};
    struct stat named {};
    return fstat(descriptor, &open_file) == 0 && ::stat(proc_path_of(descriptor).c_str(), &named) == 0 &&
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

}  // namespace tallyrun
