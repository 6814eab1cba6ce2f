// Walking a directory of the file system for the files a screen lists
// (languages, templates): counting them and finding the n-th, in the order the
// file system gives them.
#pragma once

// Which entries count; `name` is the listed name (at most 12 characters).
using DirMatch = bool (*)(const char* name);

// How many entries of `dir` match; 0 when it cannot be opened.
int CONFIG_CountFiles(const char* dir, DirMatch match);
// The name of the n-th (from 1) matching entry into `name` (13 bytes);
// false when the directory cannot be opened or has fewer.
bool CONFIG_FindFile(const char* dir, DirMatch match, int n, char* name);
