#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <memory>

#include "platform/file_calls_posix.h"
#include "platform/hidden_temporary.h"
#include "platform/real_file_system.h"
#include "platform/unnamed_file_linux.h"

// Linux's own ways: unnamed files (O_TMPFILE) linked under their number,
// a rename that never replaces (renameat2), and the whole file system made
// durable in one call (syncfs).
namespace tallyrun {

using namespace posix;

namespace {

// An unnamed file refused for the directory's file system or the kernel
// (rather than for the directory itself): the hidden temporary serves.
bool unnamed_files_refused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

bool RealFileSystem::builds_unnamed_files() { return true; }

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

bool RealFileSystem::sync_to_disk(const std::string& directory) {
    int descriptor = open_retrying(system_path(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool file_system_synced = syncfs(descriptor) == 0;
    const bool directory_synced = fsync_retrying(descriptor);
    ::close(descriptor);
    return file_system_synced && directory_synced;
}

}  // namespace tallyrun
