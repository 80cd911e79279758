#pragma once

#include <map>
#include <string>
#include <vector>

namespace tallyrun::test {

struct BinaryResult {
    int exit_code = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

struct BinaryRun {
    std::string working_directory;
    std::vector<std::string> arguments;           // after the program name
    std::map<std::string, std::string> environment;  // added to a clean one
    std::string input;                            // fed to standard input
};

// Runs the built tallyrun program (path from TALLYRUN_BINARY) and waits for
// it. The environment holds PATH, TZ=UTC and what the run adds; IM and FD
// are therefore unset unless given.
BinaryResult run_tallyrun_binary(const BinaryRun& run);

}  // namespace tallyrun::test
