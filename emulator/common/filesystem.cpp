// The flash file system is a host directory, entered once at start-up; the
// firmware's relative paths then name files in it.
#include "hal/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
DIR* dir;
}

int FS_Mount() { return chdir("filesystem/vevid12a-DOR") == 0 ? 1 : 0; }

int FS_OpenDir(const char* path) {
    FS_CloseDir();
    dir = opendir(path);
    return dir ? 1 : 0;
}

int FS_ReadDir(char* name) {
    if (!dir) return 0;
    const dirent* e = readdir(dir);
    if (!e) return 0;
    // The flash file system has 8.3 names: 12 characters at most.
    strncpy(name, e->d_name, 12);
    name[12] = '\0';
    return 1;
}

void FS_CloseDir() {
    if (dir) closedir(dir);
    dir = nullptr;
}

void fempty(FILE* fh) {
    fflush(fh);
    const int fd = fileno(fh);
    const off_t len = lseek(fd, 0, SEEK_END);
    if (len < 0 || ftruncate(fd, 0) != 0 || ftruncate(fd, len) != 0) {
        rewind(fh);
        return;
    }
    rewind(fh);
}

FILE* FS_OpenRead(const char* path) {
    // Non-blocking, so that opening a FIFO returns at once; the type is
    // checked on the opened handle, so the file cannot change in between.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = FS_NOT_REGULAR;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    FILE* fh = err ? nullptr : fdopen(fd, "r");
    if (!fh) {
        if (!err) err = errno;
        close(fd);
        errno = err;
    }
    return fh;
}

int FS_SyncFile(FILE* fh) { return fsync(fileno(fh)) == 0 ? 1 : 0; }

int FS_SyncDir(const char* dir) {
    const int fd = open(dir[0] ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const bool ok = fsync(fd) == 0;
    const int err = errno;
    close(fd);
    errno = err;
    return ok ? 1 : 0;
}
