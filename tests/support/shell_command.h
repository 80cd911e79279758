#pragma once

// Shell scripts of the repository (example.sh, the walkthrough), run the
// way a user runs them.

#include <string>

namespace tallyrun::test {

struct ShellResult {
    int exit_code = -1;  // or 128 + the signal that ended the shell
    std::string output;  // standard output and standard error, interleaved
};

// Runs the command line with /bin/sh and waits for it; the command inherits
// the test's environment. Throws std::runtime_error when no shell can be
// started.
ShellResult run_shell(const std::string& command);

// The text as one word of a shell command line, in single quotes.
std::string shell_quoted(const std::string& text);

}  // namespace tallyrun::test
