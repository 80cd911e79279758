#pragma once

#include "platform/platform.h"
#include "platform/real_file_system.h"
#include "platform/terminal.h"

namespace tallyrun {

// The stop signals of the process. Once they are caught a stop ends the
// run through its own end, which writes out the console: from then on the
// console may hold its lines back on a terminal too.
class ConsoleStopSignals final : public StopSignals {
public:
    explicit ConsoleStopSignals(StdoutConsole& console) : console_(console) {}
    void catch_signals() override {
        signals_.catch_signals();
        console_.hold_on_terminal();
    }
    int caught() override { return signals_.caught(); }

private:
    StdoutConsole& console_;
    RealStopSignals signals_;
};

// The real services of this machine, owned in one place by the program.
class RealPlatform {
public:
    Platform platform() {
        return Platform{console_, keyboard_, clock_, tone_, environment_, memory_, files_, processes_, stop_};
    }

private:
    StdoutConsole console_;
    TerminalKeyboard keyboard_;
    RealClock clock_;
    TerminalTone tone_;
    RealEnvironment environment_;
    RealMemoryInfo memory_;
    RealFileSystem files_;
    RealProcesses processes_;
    ConsoleStopSignals stop_{console_};
};

}  // namespace tallyrun
