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
 * microseconds, peak resident memory in KiB (the ru_maxrss of wait4, the
 * figure GNU time shows as "Maximum resident set size") and the exit code
 * (128 + signal when the command was killed; 127 when it could not be run;
 * 126 when it ended without signalling with --ready). The stopwatch itself
 * exits 0 once that line is written, whatever the command's exit code, and
 * 2 when it cannot measure at all.
 */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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
        execvp(command[0], command);
        fprintf(stderr, "stopwatch: cannot run %s: %s\n", command[0], strerror(errno));
        _exit(127);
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
    int status;
    struct rusage usage;
    pid_t reaped;
    do
        reaped = wait4(pid, &status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    long long end = now_ns();
    if (reaped != pid) {
        perror("stopwatch: wait4");
        return 2;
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
            usage.ru_maxrss, code);
    if (fclose(out) != 0) {
        perror("stopwatch: result file");
        return 2;
    }
    return 0;
}
