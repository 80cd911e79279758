#include <atomic>

#include "platform/stop_signals.h"
#include "platform/windows_api.h"

// The console's own events stand for the signals of a POSIX run
// (stop_signals.h): Ctrl-C and Ctrl-Break are SIGINT, a closed console
// window SIGHUP, a logoff or a shutdown SIGTERM. The run ends with 128 and
// that number, as on Linux.
namespace tallyrun {
namespace {

// The first event caught. Windows hands each event to a thread of its own.
std::atomic<int> caught_signal{0};
std::atomic<bool> catching{false};

int signal_of(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: return SIGNAL_INTERRUPT;
        case CTRL_CLOSE_EVENT: return SIGNAL_HANGUP;
        default: return SIGNAL_TERMINATE;  // CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
    }
}

BOOL WINAPI on_console_event(DWORD event) {
    int none = 0;
    caught_signal.compare_exchange_strong(none, signal_of(event));
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        return TRUE;  // the run goes on to where it stops cleanly
    }
    // After a closed window, a logoff or a shutdown Windows ends the
    // process as soon as this returns (and at the latest after some
    // seconds): the handler waits, so that the run can stop itself first
    // and exit, which ends this thread with it.
    Sleep(10000);
    return TRUE;
}

}  // namespace

void RealStopSignals::catch_signals() {
    bool expected = false;
    if (catching.compare_exchange_strong(expected, true)) {
        SetConsoleCtrlHandler(on_console_event, TRUE);
    }
}

int RealStopSignals::caught() { return caught_signal.load(); }

std::string_view stop_signal_name(int signal_number) {
    switch (signal_number) {
        case SIGNAL_TERMINATE: return "SIGTERM";
        case SIGNAL_INTERRUPT: return "SIGINT";
        case SIGNAL_HANGUP: return "SIGHUP";
        default: return "signal";
    }
}

}  // namespace tallyrun
