/*
 * Times one command for bench/run.sh, the same way for Tallyrun and for the
 * limit, so that their times can be set side by side.
 *
 *   stopwatch [--ready] RESULT_FILE COMMAND [ARG...]
 *
 * Wall time runs on the monotonic clock from just before the fork (or, with
 * --ready, from the moment the command writes a byte to the descriptor named
 * in its environment as BENCH_READY_FD: the limit does so once its reference
 * is in memory) until the command has ended and been reaped. The command's
 * standard input, output and error are the stopwatch's own.
 *
 * RESULT_FILE gets one line: wall nanoseconds, user and system CPU
 * microseconds, peak resident memory in KiB and the exit code
 * (128 + signal when the command was killed; 127 when it could not be run;
 * 126 when it ended without signalling with --ready).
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
#include <sys/ptrace.h>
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

static long long microseconds(struct timeval t) { return (long long)t.tv_sec * 1000000LL + t.tv_usec; }

int main(int argc, char** argv) {
    int arg = 1, ready = 0;
    if (arg < argc && strcmp(argv[arg], "--ready") == 0) {
        ready = 1;
        ++arg;
    }
    if (argc - arg < 2) {
        fprintf(stderr, "usage: stopwatch [--ready] RESULT_FILE COMMAND [ARG...]\n");
        return 2;
    }
    const char* result_file = argv[arg];
    char** command = &argv[arg + 1];

    int pipe_fds[2] = {-1, -1};
    if (ready && pipe2(pipe_fds, O_CLOEXEC) != 0) {
        perror("stopwatch: pipe");
        return 2;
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
        /* Stopped at the exec, where the stopwatch asks to see the exit. */
        if (ready || ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0)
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
    if (ready) {
        close(pipe_fds[1]);
        char byte;
        ssize_t n;
        do
            n = read(pipe_fds[0], &byte, 1);
        while (n < 0 && errno == EINTR);
        signalled = n == 1;
        start = now_ns();
        close(pipe_fds[0]);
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
    if (reaped != pid) {
        perror("stopwatch: wait4");
        return 2;
    }

    if (peak < 0) {
        if (!ready)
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
    fprintf(out, "%lld %lld %lld %ld %d\n", end - start, microseconds(usage.ru_utime), microseconds(usage.ru_stime),
            peak, code);
    if (fclose(out) != 0) {
        perror("stopwatch: result file");
        return 2;
    }
    return 0;
}
