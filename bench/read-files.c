/*
 * The yardstick of bench/replies.sh: reads the files that --replies reads,
 * and nothing else is done with them, so that the time of the report can be
 * set beside the time of merely reading its input.
 *
 *   read-files RECORD NETMAIL_DIR
 *
 * Reads RECORD to its end in blocks of 64 KiB, then lists NETMAIL_DIR as it
 * goes (readdir) and, for each name that ends in .MSG in any letter case,
 * opens the file by its path (NETMAIL_DIR/NAME, as --replies does), reads it to its end and closes it: what --replies does
 * with them, less the work on their bytes. (--replies asks the size of each
 * file it opened, to read only a regular file, and then reads it once;
 * reading here to the end takes one more read that finds nothing, one call
 * for the other.) Prints "FILES BYTES" of the messages read, so that the
 * benchmark can tell it read them all. Exits 1 when a file cannot be read.
 */
#define _GNU_SOURCE

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static char block[65536];

/* The bytes of the file at path, or -1 when it cannot be opened or read. */
static long long read_whole(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    long long total = 0;
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0) {
            close(fd);
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    close(fd);
    return total;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: read-files RECORD NETMAIL_DIR\n");
        return 2;
    }
    if (read_whole(argv[1]) < 0) {
        fprintf(stderr, "read-files: %s cannot be read\n", argv[1]);
        return 1;
    }
    DIR* dir = opendir(argv[2]);
    if (!dir) {
        fprintf(stderr, "read-files: %s cannot be listed\n", argv[2]);
        return 1;
    }
    long files = 0;
    long long bytes = 0;
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        size_t length = strlen(entry->d_name);
        if (length < 5 || strcasecmp(entry->d_name + length - 4, ".msg") != 0)
            continue;
        /* Named as --replies names it, the directory before the name. */
        char path[4096];
        if ((size_t)snprintf(path, sizeof path, "%s/%s", argv[2], entry->d_name) >= sizeof path)
            continue;
        long long got = read_whole(path);
        if (got < 0) {
            fprintf(stderr, "read-files: %s/%s cannot be read\n", argv[2], entry->d_name);
            closedir(dir);
            return 1;
        }
        ++files;
        bytes += got;
    }
    closedir(dir);
    printf("%ld %lld\n", files, bytes);
    return 0;
}
