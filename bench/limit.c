/*
 * The physical limit of a Tallyrun run: the same message files with the same
 * bytes, created in the same order by the plainest means the system offers,
 * open(O_WRONLY | O_CREAT | O_EXCL, 0666), one write and close per file.
 *
 *   limit [--sync] [--way plain|unnamed|proc|hidden] [--record LINES]
 *         REFERENCE_DIR TARGET_DIR
 *
 * With --sync the files are then forced to the disk as a Tallyrun run forces
 * its messages before it ends: one syncfs of the target's file system, then
 * fsync of the target directory. That is the limit of the same durable
 * result; without it, the limit leaves the disk's own time out.
 *
 * --way says how each file is made, plain (the default) being the above.
 * The others keep the program's promises, that no file is ever seen
 * half-written under its name and none is replaced:
 *   unnamed  as Tallyrun makes a message: an unnamed file of the
 *            directory, open("TARGET_DIR/", O_TMPFILE | O_WRONLY, 0666),
 *            one write, then linked under its name with linkat(fd, "",
 *            AT_FDCWD, "TARGET_DIR/N.msg", AT_EMPTY_PATH), which fails when
 *            the name exists, and closed; only where AT_EMPTY_PATH is
 *            refused (ENOENT: a privilege the process lacks) through
 *            /proc/self/fd, as the program falls back: the cheapest way to
 *            them, and with --sync and --record the fair limit;
 *   proc     the same, but every link through /proc/self/fd/N with
 *            AT_SYMLINK_FOLLOW (the program's way without the privilege,
 *            and dearer by a path lookup under /proc per message);
 *   hidden   a hidden name, created with O_EXCL, one write and close,
 *            then renamed to its name with renameat2(RENAME_NOREPLACE):
 *            the way where the file system has no unnamed files.
 * Every path is named from the current directory through TARGET_DIR, as
 * the program names its messages through the netmail directory.
 *
 * --record LINES: the record of the round as the program keeps it, one
 * line per message in one write each to a file opened with O_APPEND at the
 * first message (TALLYRUN.RND in the current directory), right after the
 * message is linked. LINES is a record that the program wrote for the same
 * messages (one line per message, in their order); its lines are read into
 * memory with the reference.
 *
 * REFERENCE_DIR holds the messages of an earlier run (N.msg in any letter
 * case and nothing else); they are all read into memory first. TARGET_DIR
 * must exist and be empty. When the environment names a descriptor in
 * BENCH_READY_FD, one byte is written to it once the reference is in memory,
 * and the timing (bench/stopwatch.c) starts there: reading the reference is
 * never part of the time. Exit code 0 when every file was written whole,
 * 1 with a message on stderr otherwise.
 */
#define _GNU_SOURCE /* syncfs, O_TMPFILE, renameat2 */

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct message {
    char name[16]; /* at most eight digits and ".msg" */
    long number;
    size_t offset; /* into the one buffer of all bytes */
    size_t size;
};

static void fail(const char* what, const char* name) {
    if (errno)
        fprintf(stderr, "limit: %s %s: %s\n", what, name, strerror(errno));
    else
        fprintf(stderr, "limit: %s %s\n", what, name);
    exit(1);
}

/* The number of a message name "N.msg" (extension in any letter case), or
   -1 for any other name. */
static long message_number(const char* name) {
    const char* p = name;
    long number = 0;
    if (*p < '0' || *p > '9')
        return -1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > 99999999)
            return -1;
    }
    if (strlen(p) != 4 || p[0] != '.' || (p[1] | 0x20) != 'm' || (p[2] | 0x20) != 's' || (p[3] | 0x20) != 'g')
        return -1;
    return number;
}

static int by_number(const void* a, const void* b) {
    const struct message *x = a, *y = b;
    return (x->number > y->number) - (x->number < y->number);
}

/* Reads every message of DIR into *bytes; returns them in numeric order. */
static struct message* load_reference(const char* dir, size_t* count, char** bytes) {
    DIR* d = opendir(dir);
    if (!d)
        fail("cannot read", dir);
    int dfd = dirfd(d);
    struct message* messages = NULL;
    size_t used = 0, capacity = 0, total = 0, room = 0;
    char* buffer = NULL;
    struct dirent* entry;
    errno = 0;
    while ((entry = readdir(d)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        long number = message_number(entry->d_name);
        if (number < 0) {
            errno = 0;
            fail("not a message in the reference:", entry->d_name);
        }
        int fd = openat(dfd, entry->d_name, O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0)
            fail("cannot read", entry->d_name);
        size_t size = (size_t)st.st_size;
        if (total + size > room) {
            room = (total + size) * 2 + 65536;
            buffer = realloc(buffer, room);
            if (!buffer)
                fail("out of memory for", dir);
        }
        size_t got = 0;
        while (got < size) {
            ssize_t n = read(fd, buffer + total + got, size - got);
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                fail("cannot read", entry->d_name);
            }
            got += (size_t)n;
        }
        close(fd);
        if (used == capacity) {
            capacity = capacity ? capacity * 2 : 1024;
            messages = realloc(messages, capacity * sizeof *messages);
            if (!messages)
                fail("out of memory for", dir);
        }
        struct message* m = &messages[used++];
        memcpy(m->name, entry->d_name, strlen(entry->d_name) + 1);
        m->number = number;
        m->offset = total;
        m->size = size;
        total += size;
        errno = 0;
    }
    if (errno)
        fail("cannot read", dir);
    closedir(d);
    if (used == 0) {
        errno = 0;
        fail("no messages in", dir);
    }
    qsort(messages, used, sizeof *messages, by_number);
    *count = used;
    *bytes = buffer;
    return messages;
}

static void require_empty(const char* dir) {
    DIR* d = opendir(dir);
    if (!d)
        fail("cannot read", dir);
    struct dirent* entry;
    while ((entry = readdir(d)) != NULL) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
            errno = 0;
            fail("target directory is not empty:", dir);
        }
    }
    closedir(d);
}

/* Reads the lines of a record into memory: *lines points at each line's
   start within *text, line i ending where line i + 1 starts. */
static size_t load_record(const char* path, char** text, size_t** starts) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        fail("cannot read", path);
    size_t size = (size_t)st.st_size, got = 0;
    *text = malloc(size + 1);
    if (!*text)
        fail("out of memory for", path);
    while (got < size) {
        ssize_t n = read(fd, *text + got, size - got);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            fail("cannot read", path);
        }
        got += (size_t)n;
    }
    close(fd);
    size_t count = 0;
    for (size_t i = 0; i < size; ++i)
        count += (*text)[i] == '\n';
    *starts = malloc((count + 1) * sizeof **starts);
    if (!*starts)
        fail("out of memory for", path);
    size_t line = 0;
    (*starts)[0] = 0;
    for (size_t i = 0; i < size; ++i)
        if ((*text)[i] == '\n')
            (*starts)[++line] = i + 1;
    return count;
}

/* Tells the stopwatch that the reference is in memory: timing starts now. */
static void signal_ready(void) {
    const char* fd_text = getenv("BENCH_READY_FD");
    if (!fd_text || !*fd_text)
        return;
    int fd = atoi(fd_text);
    if (write(fd, "r", 1) != 1)
        fail("cannot signal", "BENCH_READY_FD");
    close(fd);
}

enum way { PLAIN, UNNAMED, PROC, HIDDEN };

/* Writes the message's file the way asked under TARGET/NAME; exits on any
   failure. directory is "TARGET/", path the room for "TARGET/NAME". */
static void write_message(enum way way, const struct message* m, const char* bytes, const char* directory,
                          char* path, size_t directory_length) {
    static int link_through_proc = 0;
    memcpy(path + directory_length, m->name, strlen(m->name) + 1);
    int fd;
    if (way == UNNAMED || way == PROC) {
        fd = open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    } else if (way == HIDDEN) {
        memcpy(path + directory_length, ".limit-hidden.tmp", sizeof ".limit-hidden.tmp");
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } else {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0)
        fail("cannot create", m->name);
    ssize_t n = write(fd, bytes + m->offset, m->size);
    if (n < 0 || (size_t)n != m->size) {
        if (n >= 0)
            errno = ENOSPC;
        fail("cannot write", m->name);
    }
    if (way == UNNAMED || way == PROC) {
        int linked = -1;
        if (way == UNNAMED && !link_through_proc) {
            linked = linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
            link_through_proc = linked != 0 && errno == ENOENT;
        }
        if (way == PROC || link_through_proc) {
            char proc_path[64];
            snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
            linked = linkat(AT_FDCWD, proc_path, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
        }
        if (linked != 0)
            fail("cannot link", m->name);
    }
    if (close(fd) != 0)
        fail("cannot close", m->name);
    if (way == HIDDEN) {
        char final_path[4096];
        memcpy(final_path, path, directory_length);
        memcpy(final_path + directory_length, m->name, strlen(m->name) + 1);
        if (renameat2(AT_FDCWD, path, AT_FDCWD, final_path, RENAME_NOREPLACE) != 0)
            fail("cannot rename to", m->name);
    }
}

int main(int argc, char** argv) {
    int sync = 0;
    enum way way = PLAIN;
    const char* record = NULL;
    int arg = 1;
    for (; arg < argc && strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (strcmp(argv[arg], "--sync") == 0) {
            sync = 1;
        } else if (strcmp(argv[arg], "--record") == 0 && arg + 1 < argc) {
            record = argv[++arg];
        } else if (strcmp(argv[arg], "--way") == 0 && arg + 1 < argc) {
            const char* name = argv[++arg];
            if (strcmp(name, "plain") == 0)
                way = PLAIN;
            else if (strcmp(name, "unnamed") == 0)
                way = UNNAMED;
            else if (strcmp(name, "proc") == 0)
                way = PROC;
            else if (strcmp(name, "hidden") == 0)
                way = HIDDEN;
            else
                arg = argc; /* an unknown way: the usage */
        } else {
            arg = argc;
        }
    }
    if (argc - arg != 2) {
        fprintf(stderr,
                "usage: limit [--sync] [--way plain|unnamed|proc|hidden] [--record LINES] REFERENCE_DIR "
                "TARGET_DIR\n");
        return 2;
    }
    const char *reference = argv[arg], *target = argv[arg + 1];
    size_t count;
    char* bytes;
    struct message* messages = load_reference(reference, &count, &bytes);
    char* record_text = NULL;
    size_t* record_starts = NULL;
    if (record && load_record(record, &record_text, &record_starts) != count) {
        errno = 0;
        fail("not one line per message:", record);
    }
    require_empty(target);
    char directory[4096];
    size_t directory_length = strlen(target);
    if (directory_length + 32 > sizeof directory) {
        errno = ENAMETOOLONG;
        fail("cannot enter", target);
    }
    memcpy(directory, target, directory_length);
    if (directory_length == 0 || directory[directory_length - 1] != '/')
        directory[directory_length++] = '/';
    directory[directory_length] = '\0';
    char path[4096];
    memcpy(path, directory, directory_length + 1);

    signal_ready();
    int record_fd = -1;
    for (size_t i = 0; i < count; ++i) {
        write_message(way, &messages[i], bytes, directory, path, directory_length);
        if (record) {
            if (record_fd < 0) {
                record_fd = open("TALLYRUN.RND", O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
                if (record_fd < 0)
                    fail("cannot open", "TALLYRUN.RND");
            }
            size_t length = record_starts[i + 1] - record_starts[i];
            if (write(record_fd, record_text + record_starts[i], length) != (ssize_t)length)
                fail("cannot write", "TALLYRUN.RND");
        }
    }
    if (record_fd >= 0 && close(record_fd) != 0)
        fail("cannot close", "TALLYRUN.RND");
    if (sync) {
        int dfd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0 || syncfs(dfd) != 0 || fsync(dfd) != 0)
            fail("cannot force to the disk", target);
        close(dfd);
    }
    free(messages);
    free(bytes);
    free(record_text);
    free(record_starts);
    return 0;
}
