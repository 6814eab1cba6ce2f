// The flash file system is a host directory, entered once at start-up; the
// firmware's relative paths then name files in it.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

#include "core/target.h"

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
