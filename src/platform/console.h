#pragma once

#include <cstddef>
#include <cstdint>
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
// Texts are held back and written together, up to HOLD_CAPACITY bytes a
// write, instead of one write a line: a terminal that is sent every line of
// a large run on its own made the run a third slower than into a file. The
// bytes and their order are the same either way. Into a file or a pipe,
// where nobody reads line by line as it comes, they go when the hold is
// full or at a flush(). On a terminal every text is written at once until
// hold_on_terminal(): a signal that ends the program at once would lose
// what is held. From then on (the run calls it where it starts to catch
// the stop signals, which end it through its own end and so through a
// flush) someone may still be watching, so a text also goes at once when
// nothing has been written for TERMINAL_INTERVAL_MS, and what came
// meanwhile goes with the first text after that interval: at most a few
// writes a second, and the first line after a quiet spell shows before the
// work it announces. The run flushes before it asks, warns for an answer,
// reports an error, stops and ends.
class StdoutConsole final : public Console {
public:
    static constexpr std::size_t HOLD_CAPACITY = 4096;
    static constexpr std::int64_t TERMINAL_INTERVAL_MS = 250;
    // in_blocks: as above; never: every text at once wherever it goes (for
    // a test that reads a pipe as it is written).
    enum class Holding { in_blocks, never };
    // Milliseconds of a clock that only goes forward.
    using Milliseconds = std::int64_t (*)(void* context);

    // now_ms (with its context) is the clock of the terminal's interval;
    // null: the machine's monotonic clock.
    explicit StdoutConsole(int descriptor = 1, Holding holding = Holding::in_blocks, Milliseconds now_ms = nullptr,
                           void* now_context = nullptr);
    // Writes what is still held back.
    ~StdoutConsole() override;
    StdoutConsole(const StdoutConsole&) = delete;
    StdoutConsole& operator=(const StdoutConsole&) = delete;

    void write(std::string_view text) override;
    void flush() override;
    // True once a write has failed.
    bool gone() const { return gone_; }
    // On a terminal, texts are held from now on as described above.
    void hold_on_terminal();
    // True when texts are held back until a flush.
    bool holds_back() const { return holds_back_; }
    // The writes made so far (those that failed included).
    std::size_t writes_made() const { return writes_made_; }

private:
    // Writes the bytes now, unless the console has gone.
    void put(std::string_view text);
    std::int64_t clock_ms() const;

    int descriptor_;
    bool holds_back_;
    bool terminal_;
    Milliseconds now_ms_;
    void* now_context_;
    std::int64_t written_at_ms_ = INT64_MIN / 2;  // of the last write on a terminal
    bool gone_ = false;
    std::size_t writes_made_ = 0;
    std::string held_;
};

// The machine's monotonic clock in milliseconds (the context is not used).
std::int64_t console_clock_ms(void* context);

}  // namespace tallyrun
