#pragma once

#include <string_view>

namespace tallyrun {

// Where the operator reads the run's progress: standard output for the real
// program, a string for the tests.
class Console {
public:
    virtual ~Console() = default;
    // Writes the bytes unchanged; write errors do not reach the caller.
    virtual void write(std::string_view text) = 0;
};

// The operator's keyboard: a poll for a waiting key and a single-key read.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // True when a key can be read without waiting.
    virtual bool key_waiting() = 0;
    // Reads one key code (0 to 255) without waiting for a line end; -1 when
    // no key can ever come (input closed).
    virtual int read_key() = 0;
};

// Standard output (or, for a test, another open descriptor, which stays the
// caller's). After the first write that fails, whatever the error, nothing
// more is written: the console is a report of the run, not its work, and
// a run whose reader has gone away (a pipe closed early) writes its log
// and messages to their end. Part of a text may be lost at that write.
class StdoutConsole final : public Console {
public:
    explicit StdoutConsole(int descriptor = 1) : descriptor_(descriptor) {}
    void write(std::string_view text) override;
    // True once a write has failed.
    bool gone() const { return gone_; }

private:
    int descriptor_;
    bool gone_ = false;
};

}  // namespace tallyrun
