#pragma once

#include <string_view>

namespace tallyrun {

// Where the operator reads the run's progress: standard output for the real
// program, a string for the tests.
class Console {
public:
    virtual ~Console() = default;
    // Writes the bytes unchanged; write errors are ignored.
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

class StdoutConsole final : public Console {
public:
    void write(std::string_view text) override;
};

}  // namespace tallyrun
