// The streaming INI reader behind every settings file: it reads line by line
// and hands each name/value pair, with the section it stands in, to a handler.
#pragma once

#include <cstddef>
#include <cstdio>

inline constexpr size_t INI_MAX_LINE = 200;    // line buffer, terminator included
inline constexpr size_t INI_MAX_SECTION = 50;  // section name, terminator included

// Returns 1 to accept the pair; anything else marks the line as an error, and
// -1 also stops the parse after this line. Strings are valid only during the call.
using IniHandler = int (*)(void* user, const char* section, const char* name, const char* value);

// A bound far above any real settings file (a full model file has about two
// thousand lines): reading stops there.
inline constexpr int INI_MAX_LINES = 50000;

// -1 if `path` cannot be opened as a regular file or read to its end (errno
// tells why: ENOENT when it does not exist), else as ini_parse_file.
int ini_parse(const char* path, IniHandler handler, void* user);
// 0 if every line was accepted, else the number (from 1) of the first line
// that was not; -1 on a read error or beyond INI_MAX_LINES (errno EFBIG).
int ini_parse_file(FILE* file, IniHandler handler, void* user);
// ini_parse with translation switched off; what the rest of the firmware calls.
int CONFIG_IniParse(const char* path, IniHandler handler, void* user);

// Removes trailing white space in place; returns s.
char* rstrip(char* s);
// The first character of s that is not white space.
char* lskip(char* s);
const char* lskip(const char* s);
// The first `c`, or inline comment (a ';' right after white space), or the terminator.
char* find_char_or_comment(char* s, char c);
const char* find_char_or_comment(const char* s, char c);
