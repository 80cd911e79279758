// Temporary directories: named after their process, removed at the end of
// their scope, and those of processes that no longer run swept away, while
// those of running ones stay. The fuzz targets and the parallel test
// processes rely on the last two.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace tallyrun {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The number of a process that has ended (a child that was waited for).
pid_t ended_process() {
    pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// A prefix no other test process uses.
std::string own_prefix(const std::string& name) { return "tallyrun-" + name + "-" + std::to_string(getpid()); }

std::string in_temporary_folder(const std::string& name) { return (fs::temp_directory_path() / name).string(); }

TEST(TempDir, IsNamedAfterItsProcessAndGoesWithItsContents) {
    const std::string prefix = own_prefix("named");
    std::string path;
    {
        TempDir dir(prefix);
        path = dir.path();
        EXPECT_EQ(path.rfind(in_temporary_folder(prefix + "-" + std::to_string(getpid()) + "-"), 0), 0u) << path;
        EXPECT_TRUE(path.ends_with('/'));
        fs::create_directory(dir.file("netmail"));
        test::write_file(dir.file("netmail/2.msg"), "x");
        // A test may take the write permission away.
        chmod(path.c_str(), 0500);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempDir, SweepsOnlyTheDirectoriesOfEndedProcesses) {
    const std::string prefix = own_prefix("sweep");
    const std::string ended = in_temporary_folder(prefix + "-" + std::to_string(ended_process()) + "-AbC123");
    const std::string kept[] = {
        in_temporary_folder(prefix + "-1-AbC123"),  // init runs
        in_temporary_folder(prefix + "-" + std::to_string(getppid()) + "-AbC123"),
        in_temporary_folder(prefix + "-AbC123"),                                           // no process number
        in_temporary_folder(prefix + "x-" + std::to_string(ended_process()) + "-AbC123"),  // another prefix
    };
    fs::create_directory(ended);
    test::write_file(ended + "/left", "x");
    for (const std::string& path : kept) {
        fs::create_directory(path);
    }

    { TempDir dir(prefix); }
    EXPECT_FALSE(fs::exists(ended));
    for (const std::string& path : kept) {
        EXPECT_TRUE(fs::is_directory(path)) << path;
        fs::remove_all(path);
    }
}

TEST(TempDir, KeepsItselfAndTheOthersWhenAsked) {
    const std::string prefix = own_prefix("keep");
    const std::string ended = in_temporary_folder(prefix + "-" + std::to_string(ended_process()) + "-AbC123");
    fs::create_directory(ended);
    std::string path;
    setenv("TALLYRUN_KEEP_TEMP", "1", 1);
    {
        TempDir dir(prefix);
        path = dir.path();
    }
    unsetenv("TALLYRUN_KEEP_TEMP");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_directory(ended));
    fs::remove_all(path);
    fs::remove_all(ended);
}

}  // namespace
}  // namespace tallyrun
