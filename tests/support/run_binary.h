#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tallyrun::test {

struct BinaryResult {
    int exit_code = -1;           // or 128 + the signal that ended the program
    bool watchdog_fired = false;  // the watchdog ended the program
    std::string output;           // standard output
    std::string errors;           // standard error
    long process_id = -1;         // the number the program ran under
};

// A cap on the size of every file the program writes (RLIMIT_FSIZE), the
// way a disk that fills up stops a write: a write past the cap fails
// (EFBIG) where SIGXFSZ is ignored, and otherwise the signal ends the
// program in the middle of that write (no core file is written). The
// program is started with the signal ignored, or at its default, which the
// program must mend itself. Standard output and error are files under the
// same cap.
struct FileSizeLimit {
    long long bytes = 0;
    bool signal_ignored = true;
};

struct BinaryRun {
    std::string working_directory;
    std::vector<std::string> arguments;              // after the program name
    std::map<std::string, std::string> environment;  // added to a clean one
    std::string input;                               // fed to standard input
    std::optional<FileSizeLimit> file_size_limit = std::nullopt;
    // When set, the program is ended by SIGALRM after so many seconds of
    // real time (set up before it starts: alarm() outlasts execve), so that
    // a run that hangs or spins fails its test instead of stopping the
    // suite. A guard against hanging, not a measure of speed.
    unsigned watchdog_seconds = 0;
    // Standard output is a pipe of which only so many lines are read before
    // it is closed, as "| head -n 3" does; the output holds those lines.
    std::optional<int> output_lines_read = std::nullopt;
    // When set, called with the program's process number once it has been
    // started, before the run waits for its end (to signal it meanwhile).
    std::function<void(long process_id)> meanwhile = nullptr;
};

// Runs the built tallyrun program (path from TALLYRUN_BINARY) and waits for
// it. The environment holds PATH, TZ=UTC (unless the run gives its own TZ)
// and what the run adds; IM and FD are therefore unset unless given. Throws std::runtime_error when the
// program cannot be started.
BinaryResult run_tallyrun_binary(const BinaryRun& run);

// The path of the program under test (TALLYRUN_BINARY_OVERRIDE, else the
// built one); throws std::runtime_error when none is known.
const char* tallyrun_binary_path();

// True when the program under test is a Windows program (its name ends in
// ".exe"), which the suite runs under Wine through cmake/wine-run.sh. This
// is the one place where such a run differs by design, and says how:
//   - its console lines end in CR LF, which run_tallyrun_binary() gives
//     back as LF, so that every test compares the same text;
//   - it is a Windows process under Wine: no POSIX signal, file-size
//     limit or preloaded library reaches it as it reaches a Linux program,
//     and it never makes unnamed files; the tests that need those skip
//     with windows_skip_reason().
bool runs_windows_program();

// The reason for a test that needs what a Windows program under Wine does
// not have (above); empty for a Linux program.
std::string windows_skip_reason(const std::string& what_is_needed);

// Skips the test, with its reason, when the program under test is a
// Windows program, which cannot meet what the test needs.
#define TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(what_is_needed)                                         \
    if (const std::string windows_reason = ::tallyrun::test::windows_skip_reason(what_is_needed); \
        !windows_reason.empty())                                                                  \
    GTEST_SKIP() << windows_reason

// What every run of the program shows first.
inline const std::string BANNER = "\nTallyrun 1.0c 2000-05-02, Pointlist verify mail sender\n";

// The argument and environment vectors of one start of the program, ready
// for execve: the program's path first, then the run's arguments; PATH,
// TZ=UTC and the run's variables. Built in place and never copied, so the
// pointers stay valid.
class ProgramImage {
public:
    explicit ProgramImage(const BinaryRun& run);
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;

    const char* path() const { return arguments_.front().c_str(); }
    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

}  // namespace tallyrun::test
