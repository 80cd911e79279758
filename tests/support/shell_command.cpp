/*
 * Runs command lines through popen, reading the output to its end before asking for the exit
 * status, and quotes text for use in them.
 */
#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>

namespace tallyrun::test {

ShellResult run_shell(const std::string& command) {
    // Empties the test's own buffers first, so its earlier text comes out ahead of anything the
    // command prints directly.
    std::fflush(nullptr);
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot start /bin/sh for: " + command);
    }
    ShellResult result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // If pclose fails, the exit code keeps its initial -1.
    if (status != -1 && WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (status != -1 && WIFSIGNALED(status)) {
        result.exit_code = 128 + WTERMSIG(status);
    }
    return result;
}

std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // A quote cannot be escaped inside single quotes, so the word is closed, \' added and
        // reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace tallyrun::test
