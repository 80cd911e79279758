#pragma once

#include <string_view>

namespace tallyrun {

// The signals by which a run is asked to stop before its end: SIGTERM
// (cron, systemd, a shutdown), SIGINT (Ctrl-C) and SIGHUP (a closed
// terminal). While they are caught, one only raises a flag; the run looks
// at it where stopping leaves nothing half done (before a message is
// published) and ends itself there.
class StopSignals {
public:
    virtual ~StopSignals() = default;
    // From now on the signals are caught rather than ending the program;
    // one that the program was started with ignored (nohup) stays so.
    // Calling it again changes nothing.
    virtual void catch_signals() = 0;
    // The number of the first signal caught, 0 while none has come.
    virtual int caught() = 0;
};

// The real signals of this process. Every instance shares the one flag of
// the process.
class RealStopSignals final : public StopSignals {
public:
    void catch_signals() override;
    int caught() override;
};

// The numbers of the stop signals, which a stopped run's exit code tells
// (128 + the number). They are POSIX's numbers; on Windows the console's
// events stand for them: Ctrl-C and Ctrl-Break for SIGINT, the console
// window closed for SIGHUP, a logoff or shutdown for SIGTERM.
inline constexpr int SIGNAL_HANGUP = 1;
inline constexpr int SIGNAL_INTERRUPT = 2;
inline constexpr int SIGNAL_TERMINATE = 15;

// "SIGTERM", "SIGINT" or "SIGHUP" for the number; "signal" for another.
std::string_view stop_signal_name(int signal_number);

}  // namespace tallyrun
