// Bounded string copying, strict number parsing and the shared text buffer.
// Always include as "core/strings.h": the folder core/ must never be on the
// include path itself, or this file would hide the C library's <strings.h>.
#pragma once

#include <string.h>

#include <cstddef>
#include <cstdint>

// C libraries from glibc 2.38 on declare strlcpy themselves, with the same
// contract as ours (returns strlen(src), copies at most size - 1 bytes and
// terminates, writes nothing for size 0); a second declaration would clash.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 38))
#define TX_LIBC_HAS_STRLCPY 1
#else
#define TX_LIBC_HAS_STRLCPY 0
size_t strlcpy(char* dst, const char* src, size_t size);
#endif

inline constexpr size_t TEMPSTRING_SIZE = 400;
extern char tempstring[TEMPSTRING_SIZE];

// Copies src into tempstring (cut to fit) and returns tempstring.
char* tempstring_cpy(const char* src);

// The decimal number in `text` as strtol reads it (leading blanks and a sign
// allowed), or 0 when anything follows the number or there is none.
// Out-of-range numbers give INT32_MAX / INT32_MIN, as on the 32-bit target.
int32_t exact_atoi(const char* text);

// 1 if `path` can be opened for reading, else 0.
int fexists(const char* path);
