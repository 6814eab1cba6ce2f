// Saving a settings file without ever destroying the one on disk.
#pragma once

#include <cstdio>

using FileWriter = void (*)(FILE* file, void* user);

// Writes `path` in full: `write` prints into a temporary file in the same
// directory, which replaces `path` only when every write, the flush and the
// close succeeded; the data is forced onto the medium before the rename and
// the directory after it. Returns 1 on success; 0 when the temporary file
// could not be created or anything failed: the old file is left as it was and
// the failure is reported on standard error with the file's name and reason.
int CONFIG_SaveFile(const char* path, FileWriter write, void* user);
