#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "support/pseudo_terminal.h"

namespace tallyrun {
namespace {

using test::PseudoTerminal;

bool line_mode(const termios& mode) {
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0 && (mode.c_iflag & ICRNL) != 0;
}

// Every setting of the two modes is the same.
bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// A key typed on the master side reaches the slave side a moment later.
bool wait_for_a_key(TerminalKeyboard& keyboard) {
    pollfd none{-1, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        if (keyboard.key_waiting()) {
            return true;
        }
        poll(&none, 0, 10);
    }
    return false;
}

TEST(TerminalKeyboard, TakesOneKeyAsTypedWithoutEnterAndWithoutTheTerminalsEcho) {
    // Whatever the terminal's line mode does with a carriage return or a
    // line feed, the key comes as typed: Enter is 13.
    struct Case {
        const char* name;
        tcflag_t line_mode_input;  // input translation added to the line mode
        const char* typed;
        int key;
    } cases[] = {
        {"a letter", 0, "y", 'y'},
        {"Enter", 0, "\r", 13},  // the line mode turns it into a line feed
        {"Enter where the line mode drops it", IGNCR, "\r", 13},
        {"Ctrl-J where the line mode turns it into Enter", INLCR, "\n", 10},
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        termios former = pty.mode();
        former.c_iflag |= c.line_mode_input;
        ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &former), 0);
        former = pty.mode();
        ASSERT_TRUE(line_mode(former));
        TerminalKeyboard keyboard(pty.slave());
        EXPECT_FALSE(keyboard.key_waiting());
        EXPECT_TRUE(pty.in_key_mode());
        EXPECT_EQ(pty.mode().c_iflag & (ICRNL | INLCR | IGNCR), 0u) << c.name;

        pty.type(c.typed);
        if (!wait_for_a_key(keyboard)) {
            ADD_FAILURE() << c.name << ": the key did not arrive";
            continue;
        }
        EXPECT_EQ(keyboard.read_key(), c.key) << c.name;
        EXPECT_TRUE(same_mode(pty.mode(), former)) << c.name << ": the former mode was not given back";
        pty.collect(50);
        EXPECT_EQ(pty.output(), "") << c.name << ": the terminal echoed it";
    }
}

TEST(TerminalKeyboard, GivesTheTerminalBackWhenNoKeyCame) {
    PseudoTerminal pty;
    {
        TerminalKeyboard keyboard(pty.slave());
        EXPECT_FALSE(keyboard.key_waiting());
        EXPECT_TRUE(pty.in_key_mode());
    }
    EXPECT_TRUE(line_mode(pty.mode()));
}

TEST(TerminalKeyboard, DropsTheRestOfACursorKey) {
    PseudoTerminal pty;
    {
        TerminalKeyboard keyboard(pty.slave());
        pty.type("\x1b[A");
        ASSERT_TRUE(wait_for_a_key(keyboard));
        EXPECT_EQ(keyboard.read_key(), 0x1B);
    }
    TerminalKeyboard next(pty.slave());
    EXPECT_FALSE(next.key_waiting());
}

TEST(TerminalKeyboard, ReadsTheBytesOfInputThatIsNoTerminal) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    TerminalKeyboard keyboard(pipe_ends[0]);
    EXPECT_FALSE(keyboard.key_waiting());  // open, but nothing there yet
    ASSERT_EQ(write(pipe_ends[1], "yn", 2), 2);
    close(pipe_ends[1]);
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_key(), 'y');
    EXPECT_EQ(keyboard.read_key(), 'n');
    EXPECT_TRUE(keyboard.key_waiting());  // the end can be read without waiting
    EXPECT_EQ(keyboard.read_key(), -1);
    close(pipe_ends[0]);
}

// Runs a keyboard in a child that has the pseudo-terminal as its
// controlling terminal, ends it by `end` once the keys are taken one at a
// time, and answers the signal that ended the child (0 when it exited).
int child_ended_by(PseudoTerminal& pty, void (*end)(PseudoTerminal&, pid_t)) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(pty.slave(), TIOCSCTTY, 0);
        TerminalKeyboard keyboard(pty.slave());
        pollfd none{-1, 0, 0};
        for (int i = 0; i < 30000 && !keyboard.key_waiting(); ++i) {
            poll(&none, 0, 1);
        }
        _exit(0);
    }
    if (!pty.wait_for_key_mode()) {
        kill(pid, SIGKILL);
    } else {
        end(pty, pid);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(TerminalKeyboard, GivesTheTerminalBackWhenASignalEndsTheProgram) {
    struct Case {
        const char* name;
        void (*end)(PseudoTerminal&, pid_t);
        int signal;
    } cases[] = {
        {"Ctrl-C", [](PseudoTerminal& pty, pid_t) { pty.type("\x03"); }, SIGINT},
        {"Ctrl-\\", [](PseudoTerminal& pty, pid_t) { pty.type("\x1c"); }, SIGQUIT},
        {"SIGTERM", [](PseudoTerminal&, pid_t pid) { kill(pid, SIGTERM); }, SIGTERM},
        {"SIGHUP", [](PseudoTerminal&, pid_t pid) { kill(pid, SIGHUP); }, SIGHUP},
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        EXPECT_EQ(child_ended_by(pty, c.end), c.signal) << c.name;
        EXPECT_TRUE(line_mode(pty.mode())) << c.name;
    }
}

TEST(TerminalTone, RingsTheBellOnceASignalWhereThereIsNoSpeaker) {
    PseudoTerminal pty;
    {
        TerminalTone tone(pty.slave());
        for (int signal = 0; signal < 2; ++signal) {
            tone.tone_on(600);
            tone.tone_on(800);
            tone.tone_on(1000);
            tone.tone_off();
        }
    }
    pty.collect(200);
    EXPECT_EQ(pty.output(), "\a\a");
}

TEST(TerminalTone, WithoutATerminalNothingSoundsAndNothingFails) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    {
        TerminalTone tone(pipe_ends[1]);
        tone.tone_on(600);
        tone.delay_ms(0);
        tone.tone_off();
        TerminalTone closed(-1);
        closed.tone_on(600);
        closed.tone_off();
    }
    close(pipe_ends[1]);
    char byte = 0;
    EXPECT_EQ(read(pipe_ends[0], &byte, 1), 0);  // nothing was written
    close(pipe_ends[0]);
}

}  // namespace
}  // namespace tallyrun
