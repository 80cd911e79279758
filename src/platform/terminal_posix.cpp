#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/speaker_posix.h"

namespace tallyrun {
namespace {

// The terminal whose mode the keyboard has changed. A signal handler and
// the exit handler must find it, so this one record lives outside any
// object; only async-signal-safe calls touch it from a handler.
struct ChangedTerminal {
    volatile std::sig_atomic_t active = 0;
    int fd = -1;
    termios former{};    // the mode to give back
    termios key_mode{};  // the mode while keys are read
};
ChangedTerminal changed_terminal;

// The signals after which the terminal must get its mode back, with what
// they did before the keyboard took them over.
struct HandledSignal {
    int number;
    struct sigaction former;
    bool taken;
};
// A read that found no key yet. POSIX lets EWOULDBLOCK be a number of its
// own; where it is the same as EAGAIN one comparison is enough.
bool would_block(int error) {
#if EAGAIN == EWOULDBLOCK
    return error == EAGAIN;
#else
    return error == EAGAIN || error == EWOULDBLOCK;
#endif
}

HandledSignal handled_signals[] = {
    {SIGINT, {}, false}, {SIGTERM, {}, false}, {SIGHUP, {}, false}, {SIGQUIT, {}, false}, {SIGTSTP, {}, false},
};

void give_terminal_back() {
    if (changed_terminal.active) {
        tcsetattr(changed_terminal.fd, TCSANOW, &changed_terminal.former);
    }
}

extern "C" void on_terminal_signal(int number);

void take_signal(HandledSignal& signal) {
    struct sigaction ours {};
    ours.sa_handler = on_terminal_signal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    signal.taken = false;
    if (sigaction(signal.number, nullptr, &signal.former) != 0 || signal.former.sa_handler == SIG_IGN) {
        return;  // an ignored signal stays ignored (a run under nohup)
    }
    signal.taken = sigaction(signal.number, &ours, nullptr) == 0;
}

void release_signal(HandledSignal& signal) {
    if (signal.taken) {
        sigaction(signal.number, &signal.former, nullptr);
        signal.taken = false;
    }
}

HandledSignal* handled(int number) {
    for (HandledSignal& signal : handled_signals) {
        if (signal.number == number) {
            return &signal;
        }
    }
    return nullptr;
}

// Gives the terminal back, then lets the signal do what it did before:
// ends the program (the signal is raised again under its former handling)
// or, for a stop, stops it and takes the keys again when it goes on.
extern "C" void on_terminal_signal(int number) {
    int saved_errno = errno;
    give_terminal_back();
    HandledSignal* signal = handled(number);
    if (signal != nullptr) {
        sigaction(number, &signal->former, nullptr);
    }
    if (number == SIGTSTP) {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        raise(SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the stop happens here
        struct sigaction ours {};
        ours.sa_handler = on_terminal_signal;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_RESTART;
        sigaction(SIGTSTP, &ours, nullptr);
        if (changed_terminal.active) {
            tcsetattr(changed_terminal.fd, TCSANOW, &changed_terminal.key_mode);
        }
    } else {
        raise(number);  // delivered as soon as this handler returns
    }
    errno = saved_errno;
}

extern "C" void give_terminal_back_at_exit() { give_terminal_back(); }

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) {}

TerminalKeyboard::~TerminalKeyboard() { leave_key_mode(); }

void TerminalKeyboard::enter_key_mode() {
    if (key_mode_ || changed_terminal.active || !isatty(fd_)) {
        return;
    }
    termios former{};
    if (tcgetattr(fd_, &former) != 0) {
        return;  // read as plain bytes
    }
    termios keys = former;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // Keys come as typed: Enter must arrive as the carriage return it sends
    // (the prompt takes it for yes), which the line mode would turn into a
    // line feed or drop, as it may turn a line feed into a carriage return.
    keys.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;

    static bool exit_handler_set = std::atexit(give_terminal_back_at_exit) == 0;
    (void)exit_handler_set;
    changed_terminal.fd = fd_;
    changed_terminal.former = former;
    changed_terminal.key_mode = keys;
    changed_terminal.active = 1;
    for (HandledSignal& signal : handled_signals) {
        take_signal(signal);
    }
    tcsetattr(fd_, TCSANOW, &keys);
    key_mode_ = true;
}

void TerminalKeyboard::leave_key_mode() {
    if (!key_mode_) {
        return;
    }
    // TCSAFLUSH drops what was typed but not read.
    tcsetattr(fd_, TCSAFLUSH, &changed_terminal.former);
    for (HandledSignal& signal : handled_signals) {
        release_signal(signal);
    }
    changed_terminal.active = 0;
    key_mode_ = false;
}

bool TerminalKeyboard::key_waiting() {
    enter_key_mode();
    pollfd input{fd_, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) {
        return false;
    }
    return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int TerminalKeyboard::read_key() {
    enter_key_mode();
    int key = -1;
    for (;;) {
        unsigned char c = 0;
        ssize_t got = read(fd_, &c, 1);
        if (got == 1) {
            key = c;
            break;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && would_block(errno)) {
            pollfd input{fd_, POLLIN, -1};
            if (poll(&input, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
        }
        break;  // end of input or a read error
    }
    leave_key_mode();
    return key;
}

namespace {

// A tone stops by itself after this long, should the program not get to
// switching it off.
constexpr unsigned TONE_LIMIT_MS = 1000;

}  // namespace

TerminalTone::TerminalTone() : fd_(-1), owns_fd_(true) {}

TerminalTone::TerminalTone(int fd) : fd_(fd), owns_fd_(false) {}

TerminalTone::~TerminalTone() {
    tone_off();
    if (owns_fd_ && fd_ >= 0) {
        close(fd_);
    }
}

void TerminalTone::find_sound() {
    if (sound_ != Sound::unknown) {
        return;
    }
    if (fd_ < 0 && owns_fd_) {
        fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd_ < 0 || !isatty(fd_)) {
        sound_ = Sound::none;
    } else if (speaker::present(fd_)) {
        sound_ = Sound::speaker;
    } else {
        sound_ = Sound::bell;
    }
}

void TerminalTone::tone_on(int hertz) {
    find_sound();
    bool signal_begins = !sounding_;
    sounding_ = true;
    hertz_ = hertz;
    if (sound_ == Sound::speaker && hertz > 0) {
        if (speaker::sound(fd_, hertz, TONE_LIMIT_MS)) {
            return;
        }
        sound_ = Sound::bell;  // the kernel does not let this program use the speaker
    }
    if (sound_ == Sound::bell && signal_begins) {
        ssize_t ignored = write(fd_, "\a", 1);
        (void)ignored;
    }
}

void TerminalTone::tone_off() {
    if (sounding_ && sound_ == Sound::speaker) {
        speaker::silence(fd_);
    }
    sounding_ = false;
}

void TerminalTone::delay_ms(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace tallyrun
