#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace tallyrun {
namespace {

// Both ends of a pipe that never blocks, closed with the test.
struct Pipe {
    Pipe() {
        EXPECT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    }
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
    StdoutConsole console(pipe.ends[1]);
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

}  // namespace
}  // namespace tallyrun
