/*
 * Runs the program under test as a child process and gathers its exit code and output. The input
 * file and the argument and environment vectors are made before fork(); the child then only
 * redirects its descriptors, applies the limits and calls execve(). The parent reads the pipe
 * first, if one was asked for, waits for the end, and only then reads the captured files, which
 * lie in a temporary directory that lasts as long as the call. A Windows program takes the same
 * way through a wrapper script.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "support/temp_dir.h"

namespace tallyrun::test {
namespace {

// Opens path as descriptor target in the child; false on failure.
bool open_as(const char* path, int flags, int target) {
    int descriptor = open(path, flags, 0600);
    if (descriptor < 0) {
        return false;
    }
    // open() returns the lowest free descriptor, which may already be the target if that one was
    // closed; closing it then would undo the redirection.
    if (descriptor != target) {
        if (dup2(descriptor, target) < 0) {
            return false;
        }
        close(descriptor);
    }
    return true;
}

// The cap of a disk that fills up, set in the child before the program
// starts (an ignored signal stays ignored across execve).
bool apply_file_size_limit(const FileSizeLimit& limit) {
    // Soft and hard limit are equal, so an unprivileged program cannot raise the cap again.
    rlimit size{static_cast<rlim_t>(limit.bytes), static_cast<rlim_t>(limit.bytes)};
    rlimit no_core{0, 0};
    struct sigaction action {};
    action.sa_handler = limit.signal_ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&action.sa_mask);
    return setrlimit(RLIMIT_FSIZE, &size) == 0 && setrlimit(RLIMIT_CORE, &no_core) == 0 &&
           sigaction(SIGXFSZ, &action, nullptr) == 0;
}

// A Windows console's text with its lines ended as on POSIX.
std::string lines_ended_in_lf(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\n" becomes "a\n", while a lone CR or
        // one at the very end stays.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines += text[i];
        }
    }
    return lines;
}

}  // namespace

const char* tallyrun_binary_path() {
    const char* binary = std::getenv("TALLYRUN_BINARY_OVERRIDE");
#ifdef TALLYRUN_BINARY
    if (binary == nullptr) {
        binary = TALLYRUN_BINARY;
    }
#endif
    if (binary == nullptr) {
        throw std::runtime_error("TALLYRUN_BINARY is not known");
    }
    return binary;
}

bool runs_windows_program() { return std::string_view(tallyrun_binary_path()).ends_with(".exe"); }

std::string windows_skip_reason(const std::string& what_is_needed) {
    if (!runs_windows_program()) {
        return {};
    }
    return "a Windows program under Wine: " + what_is_needed;
}

ProgramImage::ProgramImage(const BinaryRun& run) {
    // The wrapper must come first, since path() is the first argument; the program then becomes
    // the wrapper's own first argument.
    if (runs_windows_program()) {
        arguments_.push_back(TALLYRUN_SOURCE_DIR "/cmake/wine-run.sh");
    }
    arguments_.push_back(tallyrun_binary_path());
    arguments_.insert(arguments_.end(), run.arguments.begin(), run.arguments.end());
    environment_ = {"PATH=/usr/bin:/bin"};
    if (!run.environment.contains("TZ")) {
        environment_.push_back("TZ=UTC");
    }
    for (const auto& [name, value] : run.environment) {
        environment_.push_back(name + "=" + value);
    }
    // The pointers are taken only once both lists are complete: a later push_back could move the
    // strings and leave the pointers dangling.
    for (std::string& argument : arguments_) {
        argv_.push_back(argument.data());
    }
    argv_.push_back(nullptr);
    for (std::string& variable : environment_) {
        envp_.push_back(variable.data());
    }
    envp_.push_back(nullptr);
}

BinaryResult run_tallyrun_binary(const BinaryRun& run) {
    TempDir io;
    std::string in_path = io.file("stdin"), out_path = io.file("stdout"), err_path = io.file("stderr");
    write_file(in_path, run.input);

    ProgramImage image(run);

    int output_pipe[2] = {-1, -1};
    // Close-on-exec keeps the program from holding spare pipe ends; the copy that dup2() puts on
    // descriptor 1 does not carry the flag and stays open.
    if (run.output_lines_read && pipe2(output_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the output pipe");
    }
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("cannot start the program");
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to the program's start.
        const bool output_open = run.output_lines_read ? dup2(output_pipe[1], 1) == 1
                                                       : open_as(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1);
        if (!open_as(in_path.c_str(), O_RDONLY, 0) || !output_open ||
            !open_as(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2) ||
            (!run.working_directory.empty() && chdir(run.working_directory.c_str()) != 0) ||
            (run.file_size_limit && !apply_file_size_limit(*run.file_size_limit))) {
            // A failed setup shows as exit code 126 and a failed execve() as 127, not as an
            // exception in the parent.
            _exit(126);
        }
        if (run.watchdog_seconds > 0) {
            // The signal's action must be the default one for it to end the
            // program; an ignored one would stay ignored across execve.
            signal(SIGALRM, SIG_DFL);
            alarm(run.watchdog_seconds);
        }
        execve(image.path(), image.argv(), image.envp());
        _exit(127);
    }
    BinaryResult result;
    if (run.meanwhile) {
        // The child may not have reached execve() yet when this is called, and a piped output is
        // not read until it returns.
        run.meanwhile(static_cast<long>(pid));
    }
    if (run.output_lines_read) {
        // With the parent's write end left open, read() would never report the end of the output.
        close(output_pipe[1]);
        int lines = 0;
        char c = 0;
        while (lines < *run.output_lines_read) {
            // Reading single bytes makes the result end exactly at the last line wanted.
            ssize_t got = read(output_pipe[0], &c, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            result.output += c;
            lines += c == '\n' ? 1 : 0;
        }
        // Closed before the wait: a program still writing then gets SIGPIPE or EPIPE instead of
        // blocking on a full pipe that nobody reads.
        close(output_pipe[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A program that exits by itself with the same number as 128 + SIGALRM does not count as
    // stopped by the watchdog.
    result.watchdog_fired = run.watchdog_seconds > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    if (!run.output_lines_read) {
        result.output = read_file(out_path);
    }
    result.errors = read_file(err_path);
    if (runs_windows_program()) {
        result.output = lines_ended_in_lf(result.output);
    }
    result.process_id = static_cast<long>(pid);
    return result;
}

}  // namespace tallyrun::test
