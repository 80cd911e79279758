#include "netmail/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tallyrun {
namespace {

constexpr const char* TEMPORARY_PATTERN = ".tallyrun-XXXXXX.tmp";
constexpr int TEMPORARY_SUFFIX_LENGTH = 4;  // ".tmp"

// The permissions a file created by fopen() would get.
mode_t usual_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Renaming that refuses to replace is the one step that both names the file
// and keeps an existing one; a file system without it gets a hard link to
// the new name, which refuses the same way, and the old name removed.
MessageFile::Naming rename_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return MessageFile::Naming::named;
    }
    if (errno == EEXIST) {
        return MessageFile::Naming::taken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return MessageFile::Naming::failed;
    }
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno == EEXIST ? MessageFile::Naming::taken : MessageFile::Naming::failed;
    }
    unlink(from.c_str());
    return MessageFile::Naming::named;
}

}  // namespace

bool MessageFile::create(const std::string& directory) {
    discard();
    std::string path = directory + TEMPORARY_PATTERN;
    int descriptor = mkstemps(path.data(), TEMPORARY_SUFFIX_LENGTH);
    if (descriptor < 0) {
        return false;
    }
    temporary_path_ = path;
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr || fchmod(descriptor, usual_file_mode()) != 0) {
        if (file_ == nullptr) {
            ::close(descriptor);
        }
        discard();
        return false;
    }
    return true;
}

bool MessageFile::write(std::string_view bytes) {
    if (file_ == nullptr) {
        return false;
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool MessageFile::close() {
    if (file_ == nullptr) {
        return false;
    }
    // Every byte is handed to the file system before the file can get its
    // message name, so no tosser ever reads a half message. The file is not
    // forced to the disk (fsync): that took about a millisecond a message,
    // ten times the rest of the work, and a machine that crashes in the
    // middle of a run leaves it to be run again in any case.
    bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        discard();
        return false;
    }
    return true;
}

MessageFile::Naming MessageFile::name_as(const std::string& path) {
    if (file_ != nullptr || temporary_path_.empty()) {
        return Naming::failed;
    }
    Naming naming = rename_without_replacing(temporary_path_, path);
    if (naming == Naming::named) {
        temporary_path_.clear();
    }
    return naming;
}

void MessageFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_path_.empty()) {
        unlink(temporary_path_.c_str());
        temporary_path_.clear();
    }
}

}  // namespace tallyrun
