#include "config/file_save.h"

#include <cerrno>
#include <cstring>

#include "config/file_report.h"
#include "core/strings.h"
#include "hal/filesystem.h"

namespace {
// Short enough for the 8.3 names of the flash file system.
constexpr char TEMP_NAME[] = "save.tmp";
constexpr size_t MAX_PATH = 64;

int fail(const char* path, int err) {
    CONFIG_ReportFileError("Cannot save", path, err);
    return 0;
}
}  // namespace

int CONFIG_SaveFile(const char* path, FileWriter write, void* user) {
    char temp[MAX_PATH];
    const char* slash = strrchr(path, '/');
    const size_t dir_len = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (dir_len + sizeof(TEMP_NAME) > sizeof(temp) || strlen(path) >= MAX_PATH)
        return fail(path, ENAMETOOLONG);
    memcpy(temp, path, dir_len);
    memcpy(temp + dir_len, TEMP_NAME, sizeof(TEMP_NAME));

    errno = 0;
    FILE* fh = fopen(temp, "w");
    if (!fh) return fail(path, errno);
    write(fh, user);
    // The first failure's reason: later calls may set errno again.
    int err = ferror(fh) ? (errno ? errno : EIO) : 0;
    if (!err && fflush(fh) != 0) err = errno;
    // On the medium before the rename, so a power cut leaves the old file or
    // the new one, never an empty one.
    if (!err && !FS_SyncFile(fh)) err = errno;
    if (fclose(fh) != 0 && !err) err = errno;
    if (!err && rename(temp, path) != 0) err = errno;
    if (err) {
        remove(temp);
        return fail(path, err);
    }
    char dir[MAX_PATH];
    memcpy(dir, path, dir_len);
    dir[dir_len] = '\0';
    // The rename itself: the file is saved even if this fails, so only said.
    if (!FS_SyncDir(dir)) CONFIG_ReportFileError("Cannot sync the directory of", path, errno);
    return 1;
}
