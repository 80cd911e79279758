#pragma once

#include "platform/platform.h"
#include "platform/real_file_system.h"
#include "platform/terminal.h"

namespace tallyrun {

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
    RealStopSignals stop_;
};

}  // namespace tallyrun
