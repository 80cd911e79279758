#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyrun {

// Where the operator reads the run's progress: standard output for the real
// program, a string for the tests.
class Console {
public:
    virtual ~Console() = default;
    // Writes the bytes unchanged, at once or, where the console holds text
    // back, at the next flush(); write errors do not reach the caller.
    virtual void write(std::string_view text) = 0;
    // Hands on everything that write() has held back. The run calls it
    // before it waits for the operator, around an error report and at its
    // end, so that what has been written is there to be read then.
    virtual void flush() = 0;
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

// Whether the descriptor is a terminal, which someone may be watching.
bool is_terminal(int descriptor);

// Standard output (or, for a test, another open descriptor, which stays the
// caller's). After the first write that fails, whatever the error, nothing
// more is written: the console is a report of the run, not its work, and
// a run whose reader has gone away (a pipe closed early) writes its log
// and messages to their end. Part of a text may be lost at that write.
//
// On a terminal every text is written at once, so that a line is shown
// before the work it announces. Into a file or a pipe, where nobody reads
// line by line as it comes, texts are held back and written together, up
// to HOLD_CAPACITY bytes a write, instead of one write a line: the bytes
// and their order are the same either way.
class StdoutConsole final : public Console {
public:
    static constexpr std::size_t HOLD_CAPACITY = 4096;
    // never: every text at once wherever it goes (for a test that reads
    // a pipe as it is written).
    enum class Holding { unless_terminal, never };

    explicit StdoutConsole(int descriptor = 1, Holding holding = Holding::unless_terminal);
    // Writes what is still held back.
    ~StdoutConsole() override;
    StdoutConsole(const StdoutConsole&) = delete;
    StdoutConsole& operator=(const StdoutConsole&) = delete;

    void write(std::string_view text) override;
    void flush() override;
    // True once a write has failed.
    bool gone() const { return gone_; }
    // True when texts are held back until a flush.
    bool holds_back() const { return holds_back_; }

private:
    // Writes the bytes now, unless the console has gone.
    void put(std::string_view text);

    int descriptor_;
    bool holds_back_;
    bool gone_ = false;
    std::string held_;
};

}  // namespace tallyrun
