#include "config/file_save.h"

#include <cstring>

#include "core/strings.h"

namespace {
// Short enough for the 8.3 names of the flash file system.
constexpr char TEMP_NAME[] = "save.tmp";
constexpr size_t MAX_PATH = 64;
}  // namespace

int CONFIG_SaveFile(const char* path, FileWriter write, void* user) {
    char temp[MAX_PATH];
    const char* slash = strrchr(path, '/');
    const size_t dir_len = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (dir_len + sizeof(TEMP_NAME) > sizeof(temp) || strlen(path) >= MAX_PATH) return 0;
    memcpy(temp, path, dir_len);
    memcpy(temp + dir_len, TEMP_NAME, sizeof(TEMP_NAME));

    FILE* fh = fopen(temp, "w");
    if (!fh) return 0;
    write(fh, user);
    bool ok = fflush(fh) == 0 && !ferror(fh);
    ok = (fclose(fh) == 0) && ok;
    if (ok) ok = rename(temp, path) == 0;
    if (!ok) remove(temp);
    return ok ? 1 : 0;
}
