#include "platform/processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallyrun {
namespace {

TEST(RealProcesses, KnowsWhichProcessesStillRun) {
    RealProcesses processes;
    EXPECT_EQ(processes.own_id(), getpid());
    EXPECT_TRUE(processes.is_running(processes.own_id()));
    // The first process of the machine runs, and usually belongs to
    // another user: a process that may not be signalled still runs.
    EXPECT_TRUE(processes.is_running(1));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(processes.is_running(child));

    // These would address process groups, not one process.
    EXPECT_FALSE(processes.is_running(0));
    EXPECT_FALSE(processes.is_running(-1));
}

}  // namespace
}  // namespace tallyrun
