/*
 * Text helpers and one shared buffer: each tempstring_cpy overwrites the text left by the previous
 * call.
 */
#include "core/strings.h"

#include <cstdio>
#include <cstdlib>

#include "hal/filesystem.h"

char tempstring[TEMPSTRING_SIZE];

#if !TX_LIBC_HAS_STRLCPY
size_t strlcpy(char* dst, const char* src, size_t size) {
    const size_t len = strlen(src);
    if (size) {
        const size_t n = len < size - 1 ? len : size - 1;
        memcpy(dst, src, n);
        dst[n] = '\0';
    }
    // A result of `size` or more tells the caller that the copy was cut.
    return len;
}
#endif

char* tempstring_cpy(const char* src) {
    strlcpy(tempstring, src, sizeof(tempstring));
    return tempstring;
}

int32_t exact_atoi(const char* text) {
    char* end;
    const long value = strtol(text, &end, 10);
    // "12" passes; "12a" and "12 " give 0, since the number must end the text.
    if (end == text || *end != '\0') return 0;
    // Matters where long has 64 bits; with 32 bits strtol has already clamped.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int fexists(const char* path) {
    // Without blocking: a FIFO in an icon's place must not stop the screen.
    FILE* fh = FS_OpenRead(path);
    if (!fh) return 0;
    fclose(fh);
    return 1;
}
