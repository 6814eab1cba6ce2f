// Saving a settings file without ever destroying the one on disk.
#pragma once

#include <cstdio>

using FileWriter = void (*)(FILE* file, void* user);

// Writes `path` in full: `write` prints into a temporary file in the same
// directory, which replaces `path` only when every write, the flush and the
// close succeeded. Returns 1 on success; 0 when the temporary file could not be
// created or anything failed, and then the old file is left as it was.
int CONFIG_SaveFile(const char* path, FileWriter write, void* user);
