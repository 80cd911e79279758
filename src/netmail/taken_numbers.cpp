#include "netmail/taken_numbers.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "common/ascii.h"
#include "netmail/message_number.h"
#include "platform/dos_wildcard.h"

namespace tallyrun {
namespace {

// File systems whose every change passes through this machine's kernel, so
// that inotify reports the names that any program adds.
bool changes_are_all_seen(int directory) {
    struct statfs info {};
    if (fstatfs(directory, &info) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(info.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

// The number of a name of one to five digits and the extension MSG in any
// letter case; -1 for any other name.
int number_of_name(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 5 || !equal_ignoring_case(name.substr(dot), ".MSG")) {
        return -1;
    }
    int number = 0;
    for (char c : name.substr(0, dot)) {
        if (!is_decimal_digit(c)) {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

bool file_of_number_exists(const std::string& directory, int number) {
    const std::string base = directory + std::to_string(number) + ".";
    for (int variant = 0; variant < 8; ++variant) {
        std::string path = base;
        path += (variant & 1) ? 'M' : 'm';
        path += (variant & 2) ? 'S' : 's';
        path += (variant & 4) ? 'G' : 'g';
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0) {
            return true;
        }
    }
    return false;
}

TakenNumbers::~TakenNumbers() { stop(); }

void TakenNumbers::stop() {
    if (notices_ >= 0) {
        close(notices_);
        notices_ = -1;
    }
}

void TakenNumbers::start(const std::string& directory) {
    stop();
    directory_ = directory;
    started_ = true;
    seen_.assign(static_cast<std::size_t>(MESSAGE_NUMBER_MAX) + 1, false);
    const std::string path = directory.empty() ? std::string(".") : directory;
    int opened = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        return;
    }
    bool local = changes_are_all_seen(opened);
    close(opened);
    if (!local) {
        return;
    }
    notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch comes first: a name added while the directory is read is
    // then reported, not lost between the two.
    if (notices_ < 0 ||
        inotify_add_watch(notices_, path.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                                      IN_ONLYDIR) < 0) {
        stop();
        return;
    }
    read_directory();
}

void TakenNumbers::read_directory() {
    DIR* dir = opendir(directory_.empty() ? "." : directory_.c_str());
    if (dir == nullptr) {
        stop();
        return;
    }
    while (dirent* entry = readdir(dir)) {
        note_name(entry->d_name);
    }
    closedir(dir);
}

void TakenNumbers::note_name(std::string_view name) {
    int number = number_of_name(name);
    if (number >= 0 && number <= MESSAGE_NUMBER_MAX) {
        seen_[static_cast<std::size_t>(number)] = true;
    }
}

void TakenNumbers::take_notices() {
    alignas(inotify_event) char buffer[8192];
    while (notices_ >= 0) {
        ssize_t got = read(notices_, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && errno != EAGAIN) {
                stop();  // no longer to be trusted: every number is looked up
            }
            return;
        }
        bool overflowed = false;
        for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
                stop();  // the path now names another directory, or none
                return;
            }
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                overflowed = true;
            } else if (event->len > 0) {
                note_name(event->name);
            }
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (overflowed) {
            read_directory();  // some notices were lost: read the whole directory again
        }
        // A read that left room for another notice took all there were.
        if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) {
            return;
        }
    }
}

bool TakenNumbers::taken(const std::string& directory, int number) {
    if (!started_ || directory != directory_) {
        start(directory);
    }
    take_notices();
    if (notices_ < 0 || number < 0 || number > MESSAGE_NUMBER_MAX) {
        return file_of_number_exists(directory, number);
    }
    return seen_[static_cast<std::size_t>(number)] && file_of_number_exists(directory, number);
}

}  // namespace tallyrun
