/*
 * Runs a permission check as an ordinary user even when the tests run as root. Without root it
 * simply calls the check; as root it hands over the directory tree, forks, and lets the child drop
 * its identity before calling the check. The child's copy of the test result dies with it, so the
 * outcome returns through the exit code, and a reason for not running through a pipe. The parent
 * turns these into a pass, a failure or a skip.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace tallyrun::test {
namespace {

constexpr uid_t NOBODY = 65534;

// The child's exit codes besides 0 (the check passed) and 1 (it failed).
constexpr int CANNOT_DROP = 77;  // the reason follows on the pipe

// Tells the parent why the check cannot run unprivileged, and ends.
[[noreturn]] void give_up(int pipe_out, const std::string& why) {
    const std::string text = why + ": " + std::strerror(errno);
    ssize_t written = write(pipe_out, text.data(), text.size());
    static_cast<void>(written);
    _exit(CANNOT_DROP);
}

}  // namespace

void run_without_privileges(const std::string& directory, const std::function<void()>& check) {
    if (geteuid() != 0) {
        check();
        return;
    }
    // What the test put there already goes with it, so that the check may
    // change and remove it as its owner would.
    std::string refused;
    // lchown changes a symbolic link itself, so a link in the tree does not hand its target to the
    // other user.
    if (lchown(directory.c_str(), NOBODY, NOBODY) != 0) {
        refused = directory;
    }
    std::error_code walk_error;
    for (auto entry = std::filesystem::recursive_directory_iterator(directory, walk_error);
         refused.empty() && !walk_error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(walk_error)) {
        if (lchown(entry->path().c_str(), NOBODY, NOBODY) != 0) {
            refused = entry->path().string();
        }
    }
    if (refused.empty() && walk_error) {
        // The skip message below reads errno, which the error_code overloads do not promise to
        // set.
        errno = walk_error.value();
        refused = directory;
    }
    if (!refused.empty()) {
        GTEST_SKIP() << "running as root, and " << refused << " cannot be given to uid " << NOBODY << ": "
                     << std::strerror(errno) << "; permissions do not stop the superuser";
    }
    int reasons[2];
    ASSERT_EQ(pipe(reasons), 0) << std::strerror(errno);
    // Text still buffered at the fork would exist in both processes and be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        close(reasons[0]);
        // The order matters: groups first and user last, because after setuid the process lacks
        // the privilege for the other two.
        if (setgroups(0, nullptr) != 0) {
            give_up(reasons[1], "cannot drop the supplementary groups");
        }
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) {
            give_up(reasons[1], "cannot become uid " + std::to_string(NOBODY));
        }
        // Owning the directory is not enough: a parent folder closed to other users still blocks
        // the path.
        if (access(directory.c_str(), R_OK | W_OK | X_OK) != 0) {
            give_up(reasons[1], "uid " + std::to_string(NOBODY) + " cannot reach " + directory);
        }
        bool passed = true;
        try {
            check();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "as uid " << NOBODY << ": " << error.what();
            passed = false;
        }
        passed = passed && !testing::Test::HasFailure();
        // _exit does not flush stdio, so the failure messages must go out first.
        std::fflush(nullptr);
        _exit(passed ? 0 : 1);
    }
    // read reports the end only once no write end is open. The parent therefore closes its own,
    // and the loop then normally lasts until the child exits.
    close(reasons[1]);
    std::string why;
    char buffer[256];
    for (ssize_t got; (got = read(reasons[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break;
        }
        why.append(buffer, static_cast<std::size_t>(got));
    }
    close(reasons[0]);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited == -1 && errno == EINTR);
    ASSERT_EQ(waited, child) << std::strerror(errno);
    ASSERT_TRUE(WIFEXITED(status)) << "the check as uid " << NOBODY << " ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WEXITSTATUS(status) == CANNOT_DROP) {
        GTEST_SKIP() << "running as root, and the check cannot run as an unprivileged user (" << why
                     << "); permissions do not stop the superuser";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed as uid " << NOBODY << " (its failures are above)";
}

}  // namespace tallyrun::test
