/*
 * What it costs the file system to publish many small files in one
 * directory, by four means, with no program around them:
 *
 *   a  limit:  open(O_CREAT | O_EXCL) + write + close under the final name
 *   b  hidden: the same under a hidden name in the directory itself, then
 *              renameat2(RENAME_NOREPLACE) to the final name
 *   c  subdir: the same under a name in a small hidden subdirectory of the
 *              directory (made at the start, removed at the end, both
 *              timed), then renameat2(RENAME_NOREPLACE) across into it
 *   d  tmpfile: an unnamed file (O_TMPFILE) in the directory, written and
 *              given the final name by linkat (which refuses an existing
 *              name as the rename does); for reference only
 *   e  hidden1: as b, but every file under the same hidden name, free
 *              again once renamed (as Tallyrun names its temporaries)
 *   f  subdir1: as c, but every file under the same name in the
 *              subdirectory (as Tallyrun names its temporaries)
 *
 * b and c give every file a temporary name of its own.
 *
 *   publish-variants DIR [FILES [BYTES [ROUNDS]]]
 *
 * DIR must not exist yet; its parent must be on the file system to be
 * measured. FILES (22934) files of BYTES (400) bytes each, named N.msg in
 * numeric order; ROUNDS (7) timed rounds after one that counts for nothing.
 * Every round runs each variant once, in an order that rotates (a b c d e
 * f, b c d e f a, ...), each into DIR made new and empty: before every run, untimed,
 * DIR and everything in it is removed, made again and its file system
 * synced (syncfs), so no run pays for writing out the one before.
 *
 * Prints, per variant, min, median and max wall time in seconds over the
 * timed rounds, the median per file in microseconds, and the median ratio
 * to the limit (of the pairs in one round, and of the medians); then the
 * same with the syncfs after the run included (the one sync a run makes
 * before it ends). Exit code 0, 1 with a message on stderr when a call
 * fails, 2 on wrong arguments.
 */
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif

enum { VARIANTS = 6, MAX_ROUNDS = 64 };
static const char* const variant_names[VARIANTS] = {"a limit",   "b hidden",  "c subdir",
                                                    "d tmpfile", "e hidden1", "f subdir1"};

static const char* target;
static char* content;
static size_t file_bytes;
static long files;

static void fail(const char* what, const char* name) {
    fprintf(stderr, "publish-variants: %s %s: %s\n", what, name, strerror(errno));
    exit(1);
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int rename_noreplace(int from_dir, const char* from, int to_dir, const char* to) {
    return (int)syscall(SYS_renameat2, from_dir, from, to_dir, to, RENAME_NOREPLACE);
}

static void write_whole(int fd, const char* name) {
    ssize_t n = write(fd, content, file_bytes);
    if (n < 0 || (size_t)n != file_bytes) {
        if (n >= 0)
            errno = ENOSPC;
        fail("cannot write", name);
    }
}

/* Removes dir/ and everything in it, one level of subdirectories deep. */
static void remove_tree(const char* dir) {
    DIR* d = opendir(dir);
    if (!d) {
        if (errno == ENOENT)
            return;
        fail("cannot read", dir);
    }
    int dfd = dirfd(d);
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        if (unlinkat(dfd, e->d_name, 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM)
            fail("cannot remove", e->d_name);
        char sub[4096];
        snprintf(sub, sizeof sub, "%s/%s", dir, e->d_name);
        remove_tree(sub);
    }
    closedir(d);
    if (rmdir(dir) != 0)
        fail("cannot remove", dir);
}

static void fresh_target(void) {
    remove_tree(target);
    if (mkdir(target, 0777) != 0)
        fail("cannot make", target);
    int fd = open(target, O_RDONLY | O_DIRECTORY);
    if (fd < 0 || syncfs(fd) != 0)
        fail("cannot sync", target);
    close(fd);
}

/* One run of a variant into the empty target; returns the wall time of the
   run itself and, in *with_sync, of the run and a syncfs after it. */
static double run_variant(int variant, double* with_sync) {
    int dir = open(target, O_RDONLY | O_DIRECTORY);
    if (dir < 0)
        fail("cannot open", target);
    char name[32], temporary[64], subdir[64];
    snprintf(subdir, sizeof subdir, ".tallyrun-%ld.tmp", (long)getpid());
    double start = now();
    int sub = -1;
    const int in_subdir = variant == 2 || variant == 5;
    const int in_directory = variant == 1 || variant == 4;
    if (in_subdir) {
        if (mkdirat(dir, subdir, 0700) != 0)
            fail("cannot make", subdir);
        sub = openat(dir, subdir, O_RDONLY | O_DIRECTORY);
        if (sub < 0)
            fail("cannot open", subdir);
    }
    for (long i = 1; i <= files; ++i) {
        snprintf(name, sizeof name, "%ld.msg", i);
        int fd;
        switch (in_directory ? 1 : in_subdir ? 2 : variant) {
            case 0:
                fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0)
                    fail("cannot create", name);
                write_whole(fd, name);
                if (close(fd) != 0)
                    fail("cannot close", name);
                break;
            case 1:
            case 2:
                snprintf(temporary, sizeof temporary, ".tallyrun-%ld-%ld.tmp", (long)getpid(),
                         variant == 4 || variant == 5 ? 0L : i);
                fd = openat(in_directory ? dir : sub, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd < 0)
                    fail("cannot create", temporary);
                write_whole(fd, temporary);
                if (close(fd) != 0)
                    fail("cannot close", temporary);
                if (rename_noreplace(in_directory ? dir : sub, temporary, dir, name) != 0)
                    fail("cannot rename to", name);
                break;
            case 3: {
                fd = openat(dir, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
                if (fd < 0)
                    fail("cannot create an unnamed file in", target);
                write_whole(fd, name);
                char proc[64];
                snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
                if (linkat(AT_FDCWD, proc, dir, name, AT_SYMLINK_FOLLOW) != 0)
                    fail("cannot link", name);
                if (close(fd) != 0)
                    fail("cannot close", name);
                break;
            }
        }
    }
    if (in_subdir) {
        close(sub);
        if (unlinkat(dir, subdir, AT_REMOVEDIR) != 0)
            fail("cannot remove", subdir);
    }
    double end = now();
    if (syncfs(dir) != 0)
        fail("cannot sync", target);
    *with_sync = now() - start;
    close(dir);
    return end - start;
}

static int by_value(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(const double* values, int count) {
    double sorted[MAX_ROUNDS];
    memcpy(sorted, values, (size_t)count * sizeof *values);
    qsort(sorted, (size_t)count, sizeof *sorted, by_value);
    return count % 2 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
}

static void report(const char* title, double times[VARIANTS][MAX_ROUNDS], int rounds) {
    printf("%s\n", title);
    printf("  %-10s %8s %8s %8s %8s %10s %10s\n", "variant", "min", "median", "max", "us/file", "pair/a", "median/a");
    double limit = median(times[0], rounds);
    for (int v = 0; v < VARIANTS; ++v) {
        double ratios[MAX_ROUNDS], lo = times[v][0], hi = times[v][0];
        for (int r = 0; r < rounds; ++r) {
            ratios[r] = times[v][r] / times[0][r];
            lo = times[v][r] < lo ? times[v][r] : lo;
            hi = times[v][r] > hi ? times[v][r] : hi;
        }
        double m = median(times[v], rounds);
        printf("  %-10s %8.3f %8.3f %8.3f %8.1f %10.2f %10.2f\n", variant_names[v], lo, m, hi, m / (double)files * 1e6,
               median(ratios, rounds), m / limit);
    }
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        fprintf(stderr, "usage: publish-variants DIR [FILES [BYTES [ROUNDS]]]\n");
        return 2;
    }
    target = argv[1];
    files = argc > 2 ? atol(argv[2]) : 22934;
    file_bytes = argc > 3 ? (size_t)atol(argv[3]) : 400;
    int rounds = argc > 4 ? atoi(argv[4]) : 7;
    if (files < 1 || file_bytes < 1 || rounds < 1 || rounds > MAX_ROUNDS) {
        fprintf(stderr, "publish-variants: FILES and BYTES above 0, ROUNDS 1 to %d\n", MAX_ROUNDS);
        return 2;
    }
    struct stat st;
    if (lstat(target, &st) == 0) {
        fprintf(stderr, "publish-variants: %s exists already\n", target);
        return 2;
    }
    content = malloc(file_bytes);
    if (!content)
        fail("out of memory for", "the content");
    for (size_t i = 0; i < file_bytes; ++i)
        content[i] = (char)('A' + i % 26);

    double plain[VARIANTS][MAX_ROUNDS], synced[VARIANTS][MAX_ROUNDS];
    for (int r = -1; r < rounds; ++r) {
        for (int k = 0; k < VARIANTS; ++k) {
            int v = ((r < 0 ? 0 : r) + k) % VARIANTS;
            fresh_target();
            double with_sync;
            double t = run_variant(v, &with_sync);
            if (r >= 0) {
                plain[v][r] = t;
                synced[v][r] = with_sync;
            }
        }
        fprintf(stderr, "publish-variants: round %d of %d done\n", r + 1, rounds);
    }
    remove_tree(target);

    printf("%ld files of %zu bytes, %d rounds\n", files, file_bytes, rounds);
    report("wall time of the run", plain, rounds);
    report("wall time of the run and one syncfs after it", synced, rounds);
    free(content);
    return 0;
}
