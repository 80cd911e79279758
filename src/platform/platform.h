#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/memory_info.h"
#include "platform/processes.h"
#include "platform/stop_signals.h"
#include "platform/tone.h"

namespace tallyrun {

// The operating-system services a run uses. The program hands in the real
// ones (RealPlatform); tests hand in fakes. The run does not own them.
struct Platform {
    Console& console;
    Keyboard& keyboard;
    Clock& clock;
    Tone& tone;
    Environment& environment;
    MemoryInfo& memory;
    FileSystem& files;
    Processes& processes;
    StopSignals& stop;
};

}  // namespace tallyrun
