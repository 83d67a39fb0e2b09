/* The floors of the command line's benchmark: C processes that do only the
 * file work of a command and write its output, which they are given.
 *
 *   cli_floor pair DB N M TEXT      reads records N and M (from 1) of DB,
 *                                   one pread each, and writes TEXT
 *   cli_floor whole DB OUTPUT       reads DB in 1 MiB blocks and writes the
 *                                   bytes of the file OUTPUT (mapped)
 *   cli_floor replace BYTES TARGET  writes the bytes of the file BYTES to a
 *                                   new file beside TARGET, fsync, renames
 *                                   it over TARGET, fsyncs the folder
 *   cli_floor rss OUTPUT PROGRAM ARGS...
 *                                   runs the program with its output into
 *                                   OUTPUT and prints its peak memory in
 *                                   KiB: a small process forks it, so that
 *                                   the figure holds no pages of a large
 *                                   parent
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static void write_all(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t wrote = write(fd, bytes, size);
        if (wrote <= 0) fail("write");
        bytes += wrote;
        size -= (size_t)wrote;
    }
}

static const char* mapped(const char* path, size_t* size) {
    int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) fail(path);
    *size = (size_t)st.st_size;
    if (*size == 0) return "";
    const char* bytes = mmap(NULL, *size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (bytes == MAP_FAILED) fail("mmap");
    close(fd);
    return bytes;
}

int main(int argc, char** argv) {
    static char block[1 << 20];
    if (argc == 6 && strcmp(argv[1], "pair") == 0) {
        int db = open(argv[2], O_RDONLY);
        if (db < 0) fail(argv[2]);
        char records[2][372];
        if (pread(db, records[0], 372, (atol(argv[3]) - 1) * 372L) != 372 ||
            pread(db, records[1], 372, (atol(argv[4]) - 1) * 372L) != 372)
            fail("pread");
        write_all(1, argv[5], strlen(argv[5]));
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "whole") == 0) {
        int db = open(argv[2], O_RDONLY);
        if (db < 0) fail(argv[2]);
        for (ssize_t got; (got = read(db, block, sizeof block)) > 0;) {
        }
        size_t size;
        const char* bytes = mapped(argv[3], &size);
        write_all(1, bytes, size);
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "replace") == 0) {
        size_t size;
        const char* bytes = mapped(argv[2], &size);
        char new_name[4096];
        snprintf(new_name, sizeof new_name, "%s.floor-new", argv[3]);
        int out = open(new_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) fail(new_name);
        write_all(out, bytes, size);
        if (fsync(out) != 0 || close(out) != 0) fail("fsync");
        if (rename(new_name, argv[3]) != 0) fail("rename");
        char folder[4096];
        snprintf(folder, sizeof folder, "%s", argv[3]);
        char* slash = strrchr(folder, '/');
        if (slash) *slash = '\0'; else strcpy(folder, ".");
        int dir = open(folder, O_RDONLY | O_DIRECTORY);
        if (dir < 0 || fsync(dir) != 0) fail("folder");
        close(dir);
        return 0;
    }
    if (argc >= 4 && strcmp(argv[1], "rss") == 0) {
        pid_t child = fork();
        if (child == 0) {
            int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0) _exit(126);
            dup2(out, 1);
            execv(argv[3], argv + 3);
            _exit(127);
        }
        int status = 0;
        struct rusage usage;
        if (wait4(child, &status, 0, &usage) != child) fail("wait4");
        printf("%ld %d\n", usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128);
        return 0;
    }
    fprintf(stderr, "usage: cli_floor pair DB N M TEXT | whole DB OUTPUT | replace BYTES TARGET | rss OUTPUT PROGRAM ARGS...\n");
    return 2;
}
