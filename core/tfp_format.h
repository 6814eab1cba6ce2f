// The compact formatter behind every screen text and every file written, so
// output is the same on every platform. Conversions: d u x X c s and %%, an
// optional "0" flag, a decimal width and an ignored "l"; padding always goes on
// the left, sign included (-12 as %05d is "00-12"). An unknown conversion letter
// prints nothing and takes no argument; a "%" at the end of the format ends it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

using tfp_putc = void (*)(void* user, char c);

// A width beyond this is taken as this.
inline constexpr int TFP_MAX_WIDTH = 1000;

// Formats into `put`, at most `max` characters (negative: no limit).
void tfp_format(void* user, tfp_putc put, int max, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Into `buffer` without limit; the buffer is terminated even when nothing is written.
void tfp_sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// At most size - 1 characters plus the terminator; size 0 writes nothing.
void tfp_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// To an open file, character by character; a null file is ignored.
void tfp_fprintf(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// To the console, which this build does not have: the output is discarded.
void tfp_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
