#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/fakes.h"
#include "support/pseudo_terminal.h"

namespace tallyrun {
namespace {

// Both ends of a pipe that never blocks, closed with the test.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        close(ends[0]);
        close(ends[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Everything the pipe holds.
    std::string drain() const {
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    int ends[2] = {-1, -1};
};

TEST(StdoutConsole, WritesUnchangedAndNothingMoreAfterAWriteFails) {
    Pipe pipe;
    StdoutConsole console(pipe.ends[1], StdoutConsole::Holding::never);
    console.write(std::string("a line\r\n\0\xff", 10));
    EXPECT_EQ(pipe.drain(), std::string("a line\r\n\0\xff", 10));
    EXPECT_FALSE(console.gone());

    // A full pipe refuses the next write (it would block): the console
    // gives up, and keeps quiet when there is room again.
    const std::string block(4096, 'x');
    while (write(pipe.ends[1], block.data(), block.size()) > 0) {
    }
    console.write("refused\n");
    EXPECT_TRUE(console.gone());
    EXPECT_FALSE(pipe.drain().empty());
    console.write("later\n");
    EXPECT_EQ(pipe.drain(), "");
}

TEST(StdoutConsole, IntoAPipeHoldsTextsBackAndWritesThemInTheirOrder) {
    Pipe pipe;
    const std::string big(StdoutConsole::HOLD_CAPACITY + 10, 'b');
    const std::string almost_full(StdoutConsole::HOLD_CAPACITY - 10, 'a');
    {
        StdoutConsole console(pipe.ends[1]);
        EXPECT_TRUE(console.holds_back());
        console.write("one\n");
        console.write(std::string("two\0\xff\n", 6));
        EXPECT_EQ(pipe.drain(), "");
        console.flush();
        EXPECT_EQ(pipe.drain(), std::string("one\ntwo\0\xff\n", 10));
        console.flush();
        EXPECT_EQ(pipe.drain(), "");

        // What no longer fits sends the texts held before it on first; a
        // text larger than the room goes out whole, after them.
        console.write(almost_full);
        console.write("0123456789ab");
        EXPECT_EQ(pipe.drain(), almost_full);
        console.write(big);
        EXPECT_EQ(pipe.drain(), "0123456789ab" + big);
        console.write("last\n");
        EXPECT_EQ(pipe.drain(), "");
    }
    // Going away, the console writes what it still holds.
    EXPECT_EQ(pipe.drain(), "last\n");
}

TEST(StdoutConsole, AFlushThatFailsEndsTheConsole) {
    Pipe pipe;
    StdoutConsole console(pipe.ends[1]);
    console.write("held\n");
    const std::string block(4096, 'x');
    while (write(pipe.ends[1], block.data(), block.size()) > 0) {
    }
    console.flush();
    EXPECT_TRUE(console.gone());
    pipe.drain();
    console.write("later\n");
    console.flush();
    EXPECT_EQ(pipe.drain(), "");
}

std::int64_t fake_ms(void* clock) { return static_cast<test::FakeClock*>(clock)->now_ms(); }

// A large run's report lines come a few a millisecond: on a terminal they
// go in blocks, the same text in far fewer writes, yet the first line after
// a quiet spell is shown at once and a flush leaves nothing behind.
TEST(StdoutConsole, OnATerminalWritesBlocksAFewTimesASecond) {
    test::PseudoTerminal pty;
    test::FakeClock clock;
    StdoutConsole console(pty.slave(), StdoutConsole::Holding::in_blocks, fake_ms, &clock);
    // Until the run catches its stop signals, every text goes at once.
    console.write("before\n");
    EXPECT_EQ(console.writes_made(), 1u);
    EXPECT_FALSE(console.holds_back());
    console.hold_on_terminal();
    EXPECT_TRUE(console.holds_back());
    clock.advance_ms(StdoutConsole::TERMINAL_INTERVAL_MS);
    console.write("shown at once\n");  // nothing written for a while
    EXPECT_EQ(console.writes_made(), 2u);
    EXPECT_TRUE(pty.wait_for_output("before\nshown at once\n", 5)) << pty.output();

    std::string lines;
    std::string previous;
    for (int i = 0; i < 2000; ++i) {
        const std::string line = std::to_string(i) + ".MSG to:  Some Sysop                      (2:2800/" +
                                 std::to_string(i) + ")     3 points.\n";
        lines += line;
        const std::size_t writes = console.writes_made();
        console.write(line);
        if (console.writes_made() != writes && !previous.empty()) {
            // Read as a terminal would, so that the terminal never fills.
            ASSERT_TRUE(pty.wait_for_output(previous, 5)) << i;
        }
        previous = line;
        clock.advance_ms(1);  // 2 seconds in all
    }
    // 2 seconds at 4 a second, and one write for every hold filled.
    const std::size_t most = 1 + 2 * 1000 / StdoutConsole::TERMINAL_INTERVAL_MS + 1 +
                             lines.size() / StdoutConsole::HOLD_CAPACITY + 1;
    EXPECT_LE(console.writes_made(), most);
    EXPECT_GT(console.writes_made(), 1u);

    clock.advance_ms(StdoutConsole::TERMINAL_INTERVAL_MS);
    console.write("after a pause\n");  // goes at once, with what was held
    const std::string all = "before\nshown at once\n" + lines + "after a pause\n";
    EXPECT_TRUE(pty.wait_for_output(all, 5));
    EXPECT_EQ(pty.output(), all);

    console.write("held\n");
    const std::size_t before_flush = console.writes_made();
    console.flush();
    EXPECT_EQ(console.writes_made(), before_flush + 1);
    EXPECT_TRUE(pty.wait_for_output(all + "held\n", 5));
    EXPECT_EQ(pty.output(), all + "held\n");
}

}  // namespace
}  // namespace tallyrun
