/*
 * Times one command for bench/run.sh, the same way for Tallyrun and for the
 * limit, so that their times can be set side by side.
 *
 *   stopwatch [--ready | --pty] RESULT_FILE COMMAND [ARG...]
 *
 * Wall time runs on the monotonic clock from just before the fork (or, with
 * --ready, from the moment the command writes a byte to the descriptor named
 * in its environment as BENCH_READY_FD: the limit does so once its reference
 * is in memory) until the command has ended and been reaped. The command's
 * standard input, output and error are the stopwatch's own.
 *
 * RESULT_FILE gets one line: wall nanoseconds, user and system CPU
 * microseconds (with --ready those after the signal, as the wall time:
 * the time used before it, read from /proc/PID/stat in clock ticks, is
 * taken off), peak resident memory in KiB and the exit code
 * (128 + signal when the command was killed; 127 when it could not be run;
 * 126 when it ended without signalling with --ready).
 *
 * With --pty the command's standard output and error are a pseudo-terminal,
 * as when a coordinator runs the program by hand, and the stopwatch reads
 * it as a terminal emulator would, as fast as it comes, and copies it to
 * its own standard output (the terminal turns no LF into CR LF, so the
 * bytes are the command's own). The command's time then holds what a
 * terminal costs it.
 *
 * The peak memory is the command's own (without --ready, which the limit
 * alone uses, whose memory holds its reference and is not shown): the
 * high-water mark of its resident
 * set (VmHWM of /proc/PID/status), read at the moment it exits, while its
 * memory is still there (the stopwatch traces it for that one event and the
 * start of the program, and for nothing else). The ru_maxrss of wait4, the
 * figure GNU time shows as "Maximum resident set size", is no such measure:
 * it also holds the pages of the process before it became the command (the
 * copy of its parent between fork and exec). Where tracing is refused the
 * stopwatch falls back to ru_maxrss and says so on stderr. The stopwatch itself
 * exits 0 once that line is written, whatever the command's exit code, and
 * 2 when it cannot measure at all.
 */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <termios.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The high-water mark of the resident set of a process that is still
   there, in KiB; -1 when it cannot be read. */
static long peak_of(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (!status)
        return -1;
    char line[256];
    long peak = -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0) {
            peak = strtol(line + 6, NULL, 10);
            break;
        }
    fclose(status);
    return peak;
}

/* The user and system CPU time a process that is still there has used so
   far, in microseconds (/proc/PID/stat counts clock ticks); both 0 when
   they cannot be read. */
static void cpu_so_far(pid_t pid, long long* user, long long* sys) {
    *user = *sys = 0;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* stat = fopen(path, "r");
    if (!stat)
        return;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, stat);
    fclose(stat);
    text[n] = '\0';
    /* The command's name, in parentheses, may hold blanks: the fields are
       counted from the last ')'. utime and stime are the 14th and 15th. */
    const char* after_name = strrchr(text, ')');
    unsigned long long user_ticks, sys_ticks;
    long ticks = sysconf(_SC_CLK_TCK);
    if (!after_name || ticks <= 0 ||
        sscanf(after_name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user_ticks,
               &sys_ticks) != 2)
        return;
    *user = (long long)(user_ticks * 1000000ULL / (unsigned long long)ticks);
    *sys = (long long)(sys_ticks * 1000000ULL / (unsigned long long)ticks);
}

/* Copies what the terminal holds to standard output; waits up to
   timeout_ms for something to come. False once the terminal has nothing
   more to give (every writer gone). */
static int copy_terminal(int master, int timeout_ms) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return 1;
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0)
        return n < 0 && errno == EINTR;
    for (ssize_t done = 0; done < n;) {
        ssize_t w = write(1, buffer + done, (size_t)(n - done));
        if (w <= 0)
            return 0;
        done += w;
    }
    return 1;
}

static long long microseconds(struct timeval t) { return (long long)t.tv_sec * 1000000LL + t.tv_usec; }

int main(int argc, char** argv) {
    int arg = 1, ready = 0, pty = 0;
    if (arg < argc && strcmp(argv[arg], "--ready") == 0) {
        ready = 1;
        ++arg;
    } else if (arg < argc && strcmp(argv[arg], "--pty") == 0) {
        pty = 1;
        ++arg;
    }
    if (argc - arg < 2) {
        fprintf(stderr, "usage: stopwatch [--ready | --pty] RESULT_FILE COMMAND [ARG...]\n");
        return 2;
    }
    const char* result_file = argv[arg];
    char** command = &argv[arg + 1];

    int pipe_fds[2] = {-1, -1};
    if (ready && pipe2(pipe_fds, O_CLOEXEC) != 0) {
        perror("stopwatch: pipe");
        return 2;
    }
    int master = -1;
    const char* slave_name = NULL;
    if (pty) {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !(slave_name = ptsname(master))) {
            perror("stopwatch: pseudo-terminal");
            return 2;
        }
    }
    long long start = now_ns();
    pid_t pid = fork();
    if (pid < 0) {
        perror("stopwatch: fork");
        return 2;
    }
    if (pid == 0) {
        if (ready) {
            /* Only the writing end goes on to the command. */
            char number[16];
            int fd = fcntl(pipe_fds[1], F_DUPFD, 10);
            if (fd < 0)
                _exit(127);
            snprintf(number, sizeof number, "%d", fd);
            setenv("BENCH_READY_FD", number, 1);
        }
        if (pty) {
            /* The terminal becomes the command's own, its output as the
               program writes it. */
            setsid();
            int slave = open(slave_name, O_RDWR);
            struct termios mode;
            if (slave < 0 || tcgetattr(slave, &mode) != 0)
                _exit(127);
            mode.c_oflag &= ~(tcflag_t)OPOST;
            if (tcsetattr(slave, TCSANOW, &mode) != 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0)
                _exit(127);
            close(slave);
        }
        /* Stopped at the exec, where the stopwatch asks to see the exit
           (not while it reads a terminal: it waits for no stop then). */
        if (ready || pty || ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0)
            raise(SIGSTOP); /* untraced, but stopped all the same */
        execvp(command[0], command);
        fprintf(stderr, "stopwatch: cannot run %s: %s\n", command[0], strerror(errno));
        _exit(127);
    }
    /* The stop at the exec comes first, before the command can signal that
       it is ready: from there on only its exit stops it again. */
    int status;
    struct rusage usage;
    pid_t reaped;
    int traced = 0;
    do
        reaped = wait4(pid, &status, WUNTRACED, &usage);
    while (reaped < 0 && errno == EINTR);
    if (reaped == pid && WIFSTOPPED(status) && WSTOPSIG(status) == SIGTRAP) {
        traced = ptrace(PTRACE_SETOPTIONS, pid, NULL, (void*)(long)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) == 0;
        ptrace(PTRACE_CONT, pid, NULL, NULL);
    } else if (reaped == pid && WIFSTOPPED(status)) {
        kill(pid, SIGCONT);
    }
    int signalled = 1;
    long long ready_user = 0, ready_sys = 0; /* CPU time used before the signal */
    if (ready) {
        close(pipe_fds[1]);
        char byte;
        ssize_t n;
        do
            n = read(pipe_fds[0], &byte, 1);
        while (n < 0 && errno == EINTR);
        signalled = n == 1;
        start = now_ns();
        cpu_so_far(pid, &ready_user, &ready_sys);
        close(pipe_fds[0]);
    }
    if (pty) {
        /* The terminal is read as it is written; the command's end is seen
           on a descriptor of the process, so nothing waits on a timer. */
        int process = (int)syscall(SYS_pidfd_open, pid, 0);
        for (;;) {
            struct pollfd p[2] = {{master, POLLIN, 0}, {process, POLLIN, 0}};
            int n = poll(p, process >= 0 ? 2 : 1, process >= 0 ? -1 : 10);
            if (n < 0 && errno != EINTR)
                break;
            if (p[0].revents)
                copy_terminal(master, 0);
            if (process >= 0 ? p[1].revents != 0 : waitid(P_PID, (id_t)pid, NULL, WEXITED | WNOHANG | WNOWAIT) == 0)
                break;
        }
        if (process >= 0)
            close(process);
    }
    long peak = -1;
    /* A command that could not be run has ended without the stop. */
    while (!(reaped == pid && (WIFEXITED(status) || WIFSIGNALED(status)))) {
        do
            reaped = wait4(pid, &status, 0, &usage);
        while (reaped < 0 && errno == EINTR);
        if (reaped != pid || !WIFSTOPPED(status))
            break;
        int signal_number = WSTOPSIG(status);
        int event = status >> 16;
        int pass = 0;
        if (traced && signal_number == SIGTRAP && event == PTRACE_EVENT_EXIT) {
            peak = peak_of(pid);
        } else {
            pass = signal_number; /* a signal for the command: delivered as it came */
        }
        if (ptrace(PTRACE_CONT, pid, NULL, (void*)(long)pass) != 0 && errno != ESRCH)
            break;
    }
    long long end = now_ns();
    if (pty) {
        while (copy_terminal(master, 0)) {
        }
        close(master);
    }
    if (reaped != pid) {
        perror("stopwatch: wait4");
        return 2;
    }

    if (peak < 0) {
        if (!ready && !pty)
            fprintf(stderr, "stopwatch: the command's own peak memory could not be read; ru_maxrss instead\n");
        peak = usage.ru_maxrss;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!signalled && code == 0)
        code = 126;
    FILE* out = fopen(result_file, "w");
    if (!out) {
        perror("stopwatch: result file");
        return 2;
    }
    long long user = microseconds(usage.ru_utime) - ready_user;
    long long sys = microseconds(usage.ru_stime) - ready_sys;
    fprintf(out, "%lld %lld %lld %ld %d\n", end - start, user > 0 ? user : 0, sys > 0 ? sys : 0, peak, code);
    if (fclose(out) != 0) {
        perror("stopwatch: result file");
        return 2;
    }
    return 0;
}
