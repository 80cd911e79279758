/*
 * Runs a program on a pseudo-terminal and plays its operator from the master side. Each wait polls
 * in short steps, and every step also moves pending output into one growing buffer, so the program
 * does not block on a full terminal while the test waits. A test starts the program, waits for
 * text or key mode, types, and finally calls wait_for_exit(), which reaps the program, saves the
 * terminal mode and closes the slave side. The other waits only peek at the program's state and
 * leave the reaping to that call.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace tallyrun::test {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline_after(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

}  // namespace

PseudoTerminal::PseudoTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    termios settings = mode();
    settings.c_oflag &= static_cast<tcflag_t>(~ONLCR);
    tcsetattr(slave_, TCSANOW, &settings);
    // The started program keeps only the copies that dup2 makes as 0, 1 and 2, since those do not
    // inherit the close-on-exec flag. A stray slave descriptor would hold off the end of output on
    // the master side.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
    close(master_);
    if (slave_ >= 0) {
        close(slave_);
    }
}

void PseudoTerminal::type(std::string_view keys) {
    // A write may take only part of the keys; the rest goes out in the next round.
    while (!keys.empty()) {
        ssize_t written = write(master_, keys.data(), keys.size());
        if (written <= 0) {
            throw std::runtime_error("cannot type on the pseudo-terminal");
        }
        keys.remove_prefix(static_cast<std::size_t>(written));
    }
}

termios PseudoTerminal::mode() const {
    if (slave_ < 0) {
        return final_mode_;
    }
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings;
}

bool PseudoTerminal::in_key_mode() const {
    termios settings = mode();
    // Both flags must be off: a program that has stopped only the echo still gets its input by
    // whole lines.
    return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

void PseudoTerminal::collect(int timeout_ms) {
    pollfd screen{master_, POLLIN, 0};
    while (poll(&screen, 1, timeout_ms) > 0 && (screen.revents & POLLIN) != 0) {
        char buffer[4096];
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        output_.append(buffer, static_cast<std::size_t>(got));
        // Only the first poll waits; after that the loop takes what is already there and stops at
        // the first gap.
        timeout_ms = 0;
    }
}

bool PseudoTerminal::program_has_ended() const {
    if (program_ <= 0) {
        return false;
    }
    siginfo_t info{};
    // WNOWAIT leaves the ended program for waitpid() in wait_for_exit(). With WNOHANG the call
    // also succeeds while the program still runs, and then si_pid stays 0, hence the comparison.
    return waitid(P_PID, static_cast<id_t>(program_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == program_;
}

bool PseudoTerminal::wait_for_output(std::string_view text, int limit_seconds) {
    auto deadline = deadline_after(limit_seconds);
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() > deadline || program_has_ended()) {
            // One last read, so that text written just before the program ended still counts.
            collect(50);
            return output_.find(text) != std::string::npos;
        }
        collect(50);
    }
    return true;
}

bool PseudoTerminal::wait_for_key_mode(int limit_seconds) {
    auto deadline = deadline_after(limit_seconds);
    while (!in_key_mode()) {
        if (Clock::now() > deadline || program_has_ended()) {
            return false;
        }
        collect(5);
    }
    return true;
}

pid_t PseudoTerminal::start_tallyrun(const BinaryRun& run) {
    // Built before the fork because it allocates memory, which the child must not do.
    ProgramImage image(run);

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("cannot start the program");
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to the program's start.
        setsid();
        // Only a session leader can take a controlling terminal, so setsid() has to come first.
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        if (!run.working_directory.empty() && chdir(run.working_directory.c_str()) != 0) {
            _exit(126);
        }
        execve(image.path(), image.argv(), image.envp());
        _exit(127);
    }
    program_ = pid;
    return pid;
}

int PseudoTerminal::wait_for_exit(pid_t pid, int limit_seconds) {
    auto deadline = deadline_after(limit_seconds);
    int status = 0;
    for (;;) {
        collect(20);
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
    }
    // With the last slave side closed, the master side reads what is still
    // on its way and then reports the end.
    final_mode_ = mode();
    // The mode is read from the slave side, so it had to be saved before this close.
    close(slave_);
    slave_ = -1;
    for (;;) {
        char buffer[4096];
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            output_.append(buffer, static_cast<std::size_t>(got));
        } else if (!(got < 0 && errno == EINTR)) {
            // Linux reports the end as an EIO error instead of 0 bytes; either one stops the loop,
            // and only an interrupted read is repeated.
            break;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tallyrun::test
