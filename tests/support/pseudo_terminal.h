#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>

#include "support/run_binary.h"

namespace tallyrun::test {

// A pseudo-terminal for tests: the test works the master side (typing,
// reading the screen); the slave side is the program's terminal. The
// terminal does not turn "\n" into "\r\n", so the output is the bytes the
// program wrote. The test keeps the slave side open until the program has
// ended, and keeps the terminal's mode as the program left it.
class PseudoTerminal {
public:
    PseudoTerminal();  // throws std::runtime_error when none can be had
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }

    // Types the bytes as the operator would.
    void type(std::string_view keys);
    // The terminal's mode as the program left it or has it now.
    termios mode() const;
    // True while keys are taken one at a time (no line editing, no echo).
    bool in_key_mode() const;

    // Everything the program has written so far (collected by the calls
    // below).
    const std::string& output() const { return output_; }
    // Reads the program's output until it holds `text`; false when that has
    // not happened when the program has ended or within `limit_seconds` (a
    // guard against a hung program).
    bool wait_for_output(std::string_view text, int limit_seconds = 30);
    // Waits until the keys are taken one at a time; false when the program
    // has ended first, or after the guard time.
    bool wait_for_key_mode(int limit_seconds = 30);

    // Starts the tallyrun program with this terminal as its controlling
    // terminal and standard input, output and error.
    pid_t start_tallyrun(const BinaryRun& run);
    // Waits for the program started above, reading its output meanwhile
    // and to its end, then closes the slave side (mode() then gives the
    // mode as the program left it). The exit code, or 128 + the signal that ended it; -1 when it has not
    // ended within the guard time (it is then killed).
    int wait_for_exit(pid_t pid, int limit_seconds = 60);
    // Reads whatever output is there now, waiting at most timeout_ms.
    void collect(int timeout_ms);

private:
    // True once the program started here has ended (it is not reaped).
    bool program_has_ended() const;

    pid_t program_ = -1;
    int master_ = -1;
    int slave_ = -1;
    termios final_mode_{};
    std::string output_;
};

}  // namespace tallyrun::test
