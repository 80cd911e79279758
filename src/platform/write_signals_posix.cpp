/*
 * Sets both signals to SIG_IGN through sigaction, for the whole process, and tries the second even
 * when the system refuses the first.
 */
#include "platform/write_signals.h"

#include <signal.h>

namespace tallyrun {
namespace {

bool ignore(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(signal_number, &action, nullptr) == 0;
}

}  // namespace

bool ignore_write_signals() {
    const bool pipe_ignored = ignore(SIGPIPE);
    const bool size_ignored = ignore(SIGXFSZ);
    return pipe_ignored && size_ignored;
}

}  // namespace tallyrun
