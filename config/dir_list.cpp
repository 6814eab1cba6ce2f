#include "config/dir_list.h"

#include "hal/filesystem.h"

namespace {
// Counts matching entries up to `n` (all when n is 0); `name` ends as the last one read.
int walk(const char* dir, DirMatch match, int n, char* name) {
    if (!FS_OpenDir(dir)) return -1;
    int count = 0;
    while (FS_ReadDir(name)) {
        if (match(name) && ++count == n) break;
    }
    FS_CloseDir();
    return count;
}
}  // namespace

int CONFIG_CountFiles(const char* dir, DirMatch match) {
    char name[13];
    const int count = walk(dir, match, 0, name);
    return count < 0 ? 0 : count;
}

bool CONFIG_FindFile(const char* dir, DirMatch match, int n, char* name) {
    return n > 0 && walk(dir, match, n, name) == n;
}
