#include "support/run_binary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace tallyrun::test {

BinaryResult run_tallyrun_binary(const BinaryRun& run) {
    const char* binary = std::getenv("TALLYRUN_BINARY_OVERRIDE");
#ifdef TALLYRUN_BINARY
    if (binary == nullptr) {
        binary = TALLYRUN_BINARY;
    }
#endif
    if (binary == nullptr) {
        throw std::runtime_error("TALLYRUN_BINARY is not known");
    }
    TempDir io;
    std::string in_path = io.file("stdin"), out_path = io.file("stdout"), err_path = io.file("stderr");
    write_file(in_path, run.input);

    std::vector<std::string> args{binary};
    args.insert(args.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> env{"PATH=/usr/bin:/bin", "TZ=UTC"};
    for (const auto& [name, value] : run.environment) {
        env.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!run.working_directory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, run.working_directory.c_str());
    }
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, binary, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start the program");
    }
    int status = 0;
    waitpid(pid, &status, 0);

    BinaryResult result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = read_file(out_path);
    result.errors = read_file(err_path);
    return result;
}

}  // namespace tallyrun::test
