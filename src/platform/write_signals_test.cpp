#include "platform/write_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/real_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

// How a child process ended: its exit code, or 128 + the signal.
int run_in_child(bool (*body)(const std::string& directory), const std::string& directory) {
    pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        // From the default dispositions, whatever the test runner set,
        // to what the program does first.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        if (!ignore_write_signals()) {
            _exit(3);
        }
        _exit(body(directory) ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A console whose reader has gone: the write fails, the process lives on.
bool write_to_a_closed_pipe(const std::string&) {
    int ends[2];
    if (pipe(ends) != 0) {
        return false;
    }
    close(ends[0]);
    StdoutConsole console(ends[1]);
    console.write("nobody reads this\n");
    console.flush();  // a pipe is no terminal: the text was held back
    return console.gone();
}

// A file past the file-size limit: the write fails like one to a full
// disk, the process lives on, and writing it stopped at the limit.
bool write_past_the_file_size_limit(const std::string& directory) {
    rlimit limit{100, 100};
    rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) {
        return false;
    }
    RealFileSystem files;
    CreateResult created = files.create_new(directory + "big");
    if (created.status != CreateResult::Status::created) {
        return false;
    }
    const bool written = created.file->write(std::string(150, 'x'));
    created.file->close();
    PathInfo info = files.stat(directory + "big");
    return !written && info.status == FileStatus::ok && info.entry.size == 100;
}

TEST(WriteSignals, AFailingWriteIsAnErrorAndNeverEndsTheProgram) {
    struct Case {
        const char* what;
        bool (*body)(const std::string& directory);
    } cases[] = {
        {"a console pipe closed early (SIGPIPE)", write_to_a_closed_pipe},
        {"a file past the file-size limit (SIGXFSZ)", write_past_the_file_size_limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        EXPECT_EQ(run_in_child(c.body, dir.path()), 0);
    }
}

}  // namespace
}  // namespace tallyrun
