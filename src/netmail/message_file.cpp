#include "netmail/message_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <ctime>

namespace tallyrun {
namespace {

constexpr const char* TEMPORARY_PREFIX = ".tallyrun-";
constexpr const char* TEMPORARY_SUFFIX = ".tmp";
constexpr int TEMPORARY_LETTERS = 6;
constexpr int CREATE_ATTEMPTS = 100;
constexpr const char NAME_LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The next of a sequence of six-letter names, different for each process
// and each moment it starts; a name another program holds is skipped by
// the exclusive creation.
std::string next_temporary_name(std::uint64_t& state) {
    if (state == 0) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                (static_cast<std::uint64_t>(now.tv_sec) << 20) ^ 0x9E3779B97F4A7C15ULL;
    }
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    std::uint64_t bits = state >> 16;
    std::string name = TEMPORARY_PREFIX;
    for (int i = 0; i < TEMPORARY_LETTERS; ++i) {
        name += NAME_LETTERS[bits % (sizeof NAME_LETTERS - 1)];
        bits /= sizeof NAME_LETTERS - 1;
    }
    return name + TEMPORARY_SUFFIX;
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
    if (directory != directory_) {
        directory_ = directory;
        unnamed_refused_ = false;
    }
    bool created = (first_choice_ == Temporary::unnamed && !unnamed_refused_ && create_unnamed(directory)) ||
                   create_hidden(directory);
    open_ = created;
    return created;
}

bool MessageFile::create_unnamed(const std::string& directory) {
    // Read and write, not write only: should the kernel refuse to name the
    // file by its descriptor, its bytes are read back into a hidden file.
    // The permissions are the usual ones under the umask, as for a named file.
    int opened = -1;
    do {
        opened = open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        // A file system or kernel without unnamed files says so with one
        // of these; anything else (no such directory, no room) is for the
        // hidden file to find out again.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            unnamed_refused_ = true;
        }
        return false;
    }
    descriptor_ = opened;
    kind_ = Temporary::unnamed;
    return true;
}

bool MessageFile::create_hidden(const std::string& directory) {
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        std::string path = directory + next_temporary_name(name_state_);
        // Created as fopen() creates a file, so that its permissions are
        // the usual ones under the umask and no tosser is shut out.
        descriptor_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            temporary_path_ = path;
            kind_ = Temporary::hidden;
            return true;
        }
        if (errno != EEXIST && errno != EINTR) {
            return false;
        }
    }
    return false;
}

bool MessageFile::write_out(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool MessageFile::write(std::string_view bytes) {
    if (!open_) {
        return false;
    }
    if (buffer_.size() + bytes.size() <= BUFFER_SIZE) {
        buffer_.append(bytes);
        return true;
    }
    bool written = write_out(buffer_);
    buffer_.clear();
    if (!written) {
        return false;
    }
    if (bytes.size() >= BUFFER_SIZE) {
        return write_out(bytes);
    }
    buffer_.append(bytes);
    return true;
}

bool MessageFile::close() {
    if (!open_) {
        return false;
    }
    open_ = false;
    // Every byte is handed to the file system before the file can get its
    // message name, so no tosser ever reads a half message and a run that
    // is ended leaves none. The file is not forced to the disk (fsync):
    // that cost over half a millisecond a message, several times all the
    // rest of the work; like the tossers' own messages, it reaches the disk
    // within the file system's usual half minute.
    bool written = write_out(buffer_);
    buffer_.clear();
    bool closed = false;
    if (kind_ == Temporary::hidden) {
        closed = ::close(descriptor_) == 0;
        descriptor_ = -1;
    } else {
        // An unnamed file would be gone once closed, so it stays open until
        // it is named. Closing a second descriptor of it reports what
        // closing the first would: the errors of a file system that takes
        // the bytes only then (a network or user-space one).
        int second = dup(descriptor_);
        closed = second >= 0 && ::close(second) == 0;
    }
    if (!written || !closed) {
        discard();
        return false;
    }
    return true;
}

int MessageFile::link_by_descriptor_itself(int descriptor, const char* path) {
    return linkat(descriptor, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

int MessageFile::link_through_proc(int descriptor, const char* path) {
    const std::string by_proc = "/proc/self/fd/" + std::to_string(descriptor);
    return linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

int MessageFile::link_by_descriptor(const std::string& path) {
    if (linker_ != nullptr) {
        return linker_(descriptor_, path.c_str());
    }
    // Without the privilege the kernel answers ENOENT or EPERM; it is not
    // asked again.
    if (!empty_path_refused_) {
        if (link_by_descriptor_itself(descriptor_, path.c_str()) == 0) {
            return 0;
        }
        if (errno != ENOENT && errno != EPERM) {
            return -1;
        }
        empty_path_refused_ = true;
    }
    return link_through_proc(descriptor_, path.c_str());
}

bool MessageFile::move_to_hidden() {
    const int unnamed = descriptor_;
    descriptor_ = -1;
    bool moved = create_hidden(directory_);
    std::string chunk(BUFFER_SIZE, '\0');
    for (off_t offset = 0; moved;) {
        ssize_t got = pread(unnamed, chunk.data(), chunk.size(), offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            moved = got == 0;
            break;
        }
        moved = write_out(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        offset += got;
    }
    ::close(unnamed);
    if (moved) {
        moved = ::close(descriptor_) == 0;
        descriptor_ = -1;
    }
    if (!moved) {
        discard();
        return false;
    }
    unnamed_refused_ = true;  // the run's further messages are hidden files from the start
    return true;
}

MessageFile::Naming MessageFile::name_as(const std::string& path) {
    if (open_ || (descriptor_ < 0 && temporary_path_.empty())) {
        return Naming::failed;
    }
    if (kind_ == Temporary::unnamed) {
        // A link, unlike a rename, refuses an existing name by itself.
        if (link_by_descriptor(path) == 0) {
            ::close(descriptor_);  // what closing can report was asked in close()
            descriptor_ = -1;
            return Naming::named;
        }
        if (errno == EEXIST) {
            return Naming::taken;
        }
        // A kernel that names no file by its descriptor (no /proc mounted,
        // say) gets the bytes in a hidden file, renamed as below.
        if ((errno != ENOENT && errno != EACCES && errno != EPERM) || !move_to_hidden()) {
            return Naming::failed;
        }
    }
    Naming naming = rename_without_replacing(temporary_path_, path);
    if (naming == Naming::named) {
        temporary_path_.clear();
    }
    return naming;
}

void MessageFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // an unnamed file is gone with it
        descriptor_ = -1;
    }
    open_ = false;
    buffer_.clear();
    if (!temporary_path_.empty()) {
        unlink(temporary_path_.c_str());
        temporary_path_.clear();
    }
}

}  // namespace tallyrun
