#pragma once

namespace tallyrun {

// The processes of this machine, as far as a run asks about them: which
// one it is itself, and whether the process that left a file behind still
// runs (while it does, the file is its own).
class Processes {
public:
    virtual ~Processes() = default;
    // The number of this process.
    virtual int own_id() = 0;
    // True while a process of that number exists, also one this process may
    // not signal. A number of 0 or below names no single process: false.
    virtual bool is_running(int id) = 0;
};

class RealProcesses final : public Processes {
public:
    int own_id() override;
    // Anything but a clear "no such process" counts as running, so that
    // nothing is taken from a process that may still need it.
    bool is_running(int id) override;
};

}  // namespace tallyrun
