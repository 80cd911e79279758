#include "platform/stop_signals.h"

#include <signal.h>

#include <csignal>

namespace tallyrun {
namespace {

static_assert(SIGNAL_HANGUP == SIGHUP && SIGNAL_INTERRUPT == SIGINT && SIGNAL_TERMINATE == SIGTERM,
              "the stop signals have POSIX's numbers");

// The first signal caught; written only by the handler.
volatile std::sig_atomic_t caught_signal = 0;

extern "C" void on_stop_signal(int number) {
    if (caught_signal == 0) {
        caught_signal = number;
    }
}

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

void catch_one(int number) {
    struct sigaction former {};
    if (sigaction(number, nullptr, &former) != 0 || former.sa_handler == SIG_IGN ||
        former.sa_handler == on_stop_signal) {
        return;
    }
    struct sigaction ours {};
    ours.sa_handler = on_stop_signal;
    sigemptyset(&ours.sa_mask);
    // A call that the signal interrupts goes on: the run itself decides
    // where it stops.
    ours.sa_flags = SA_RESTART;
    sigaction(number, &ours, nullptr);
}

}  // namespace

void RealStopSignals::catch_signals() {
    for (int number : STOP_SIGNALS) {
        catch_one(number);
    }
}

int RealStopSignals::caught() { return static_cast<int>(caught_signal); }

std::string_view stop_signal_name(int signal_number) {
    switch (signal_number) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal";
    }
}

}  // namespace tallyrun
