// The file system of the settings files.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

#include <cstdio>

int FS_Mount();
int FS_OpenDir(const char* path);
int FS_ReadDir(char* name);  // name: at least 13 bytes
void FS_CloseDir();
void fempty(FILE* fh);
// Opens a settings file for reading, only when it is a regular file: a FIFO
// or a device in its place would block start-up or never end. Null on
// failure with errno set: ENOENT when there is no such file, FS_NOT_REGULAR
// when something else stands in its place.
FILE* FS_OpenRead(const char* path);
inline constexpr int FS_NOT_REGULAR = 0x10000;  // beyond every host errno
// Forces what was written to `fh` (already flushed) onto the medium. 1 on success.
int FS_SyncFile(FILE* fh);
// Forces the directory entries of `dir` ("" for the current one) onto the
// medium, so that a rename done in it survives a power cut. 1 on success.
int FS_SyncDir(const char* dir);
