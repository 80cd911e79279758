/*
 * Finds out whether a directory supports nameless files by making one, linking it to a probe name
 * and removing that name again.
 */
#include "support/unnamed_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace tallyrun::test {

bool unnamed_files_work(const std::string& directory) {
    int descriptor = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    const std::string probe = directory + "/.unnamed-files-probe";
    const std::string by_proc = "/proc/self/fd/" + std::to_string(descriptor);
    // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
    // itself. The descriptor must stay open until then, since nothing else keeps the file alive.
    bool linked = linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, probe.c_str(), AT_SYMLINK_FOLLOW) == 0;
    close(descriptor);
    if (linked) {
        unlink(probe.c_str());
    }
    return linked;
}

}  // namespace tallyrun::test
