#include "platform/stop_signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

// How a child ended that set the signal's disposition, caught the stop
// signals and then got the signal: its exit code (caught() of it), or
// 128 + the signal that ended it.
int child_after(int signal_number, void (*disposition)(int), bool catching) {
    pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        signal(signal_number, disposition);
        RealStopSignals stop;
        if (catching) {
            stop.catch_signals();
            stop.catch_signals();  // a second call changes nothing
        }
        if (stop.caught() != 0) {
            _exit(99);
        }
        raise(signal_number);
        _exit(RealStopSignals().caught());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StopSignals, EachIsCaughtAsAFlagOnceTheRunCatchesThem) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(stop_signal_name(number));
        EXPECT_EQ(child_after(number, SIG_DFL, false), 128 + number);  // before: the program ends
        EXPECT_EQ(child_after(number, SIG_DFL, true), number);
        // Ignored when the program started (nohup): it stays ignored.
        EXPECT_EQ(child_after(number, SIG_IGN, true), 0);
    }
    // Other signals keep their way.
    EXPECT_EQ(child_after(SIGUSR1, SIG_DFL, true), 128 + SIGUSR1);
}

TEST(StopSignals, NamesTheSignal) {
    EXPECT_EQ(stop_signal_name(SIGTERM), "SIGTERM");
    EXPECT_EQ(stop_signal_name(SIGINT), "SIGINT");
    EXPECT_EQ(stop_signal_name(SIGHUP), "SIGHUP");
    EXPECT_EQ(stop_signal_name(SIGUSR2), "signal");
}

}  // namespace
}  // namespace tallyrun
