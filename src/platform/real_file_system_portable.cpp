#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_calls_posix.h"
#include "platform/hidden_temporary.h"
#include "platform/output_file_posix.h"
#include "platform/real_file_system.h"

// The ways of publishing and of durability that every POSIX system has
// (the BSDs, macOS, and Linux built without its own calls): a hidden file
// created new, forced onto the disk when it is closed, linked under its
// number (link() never replaces) and its hidden name removed; at the end
// the directory itself forced onto the disk with the names in it.
namespace tallyrun {

using namespace posix;

bool RealFileSystem::builds_unnamed_files() { return false; }

RenameResult RealFileSystem::rename_without_replacing(const std::string& from, const std::string& to) {
    if (link(system_path(from), system_path(to)) != 0) {
        return errno == EEXIST ? RenameResult::taken : RenameResult::failed;
    }
    unlink(system_path(from));
    return RenameResult::renamed;
}

UnpublishedResult RealFileSystem::create_unpublished(const std::string& directory, const std::string& hidden_name) {
    way_ = Way::hidden_temporary;
    const std::string path = directory + hidden_name;
    return hidden_temporary_of(*this, path, create_new_output_file(path, PosixOutputFile::Durability::synced_at_close));
}

bool RealFileSystem::sync_to_disk(const std::string& directory) {
    int descriptor = open_retrying(system_path(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = fsync_retrying(descriptor);
    ::close(descriptor);
    return synced;
}

}  // namespace tallyrun
