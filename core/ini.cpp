/*
 * Reads INI text line by line and hands each name and value, with the current section, to a
 * handler. Lines are cut up in place inside one buffer. A refused or malformed line does not stop
 * the parse; the number of the first one becomes the result. Failure to open or read gives -1 with
 * the reason in errno, which the outer layers preserve while they clean up.
 */
#include "core/ini.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/strings.h"
#include "core/tr_state.h"
#include "hal/filesystem.h"

namespace {

bool is_space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

char* rstrip(char* s) {
    char* p = s + strlen(s);
    while (p > s && is_space(p[-1])) *--p = '\0';
    return s;
}

const char* lskip(const char* s) {
    while (*s && is_space(*s)) s++;
    return s;
}

char* lskip(char* s) { return const_cast<char*>(lskip(static_cast<const char*>(s))); }

// A ';' ends the scan only after white space: looking for the terminator in "a;b ;c" stops at the
// second one.
const char* find_char_or_comment(const char* s, char c) {
    bool after_space = false;
    while (*s && *s != c && !(after_space && *s == ';')) {
        after_space = is_space(*s);
        s++;
    }
    return s;
}

char* find_char_or_comment(char* s, char c) {
    return const_cast<char*>(find_char_or_comment(static_cast<const char*>(s), c));
}

int ini_parse_file(FILE* file, IniHandler handler, void* user) {
    char line[INI_MAX_LINE];
    char section[INI_MAX_SECTION] = "";
    int lineno = 0;
    int error = 0;

    while (fgets(line, sizeof(line), file)) {
        if (++lineno > INI_MAX_LINES) {
            // No settings file is this long: something endless stands in its place.
            errno = EFBIG;
            return -1;
        }
        char* start = line;
        // Skips a UTF-8 byte order mark, which would otherwise become part of the first name or
        // hide a header.
        if (lineno == 1 && static_cast<unsigned char>(start[0]) == 0xEF &&
            static_cast<unsigned char>(start[1]) == 0xBB && static_cast<unsigned char>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));

        int result = 1;
        if (*start == ';' || *start == '#') {
            // comment line
        } else if (*start == '[') {
            char* end = find_char_or_comment(start + 1, ']');
            if (*end == ']') {
                *end = '\0';
                // Copied out because the next fgets overwrites the line buffer.
                strlcpy(section, start + 1, sizeof(section));
            } else {
                result = 0;
            }
        } else if (*start) {
            char* end = find_char_or_comment(start, '=');
            // '=' is preferred, so "a:b=c" splits into "a:b" and "c".
            if (*end != '=') end = find_char_or_comment(start, ':');
            if (*end == '=' || *end == ':') {
                *end = '\0';
                const char* name = rstrip(start);
                // Look for the comment before skipping blanks, so that a ';'
                // after "= " counts as following white space.
                char* value = end + 1;
                char* comment = find_char_or_comment(value, '\0');
                if (*comment == ';') *comment = '\0';
                value = rstrip(lskip(value));
                // Both strings point into the line buffer, so a handler that keeps one must copy
                // it.
                result = handler(user, section, name, value);
            } else {
                result = 0;
            }
        }
        if (result != 1 && !error) error = lineno;
        // Stops early, yet still returns the first bad line, which may be an earlier one.
        if (result == -1) return error;
    }
    // fgets returns null both at the end and on a failure; only ferror tells them apart.
    if (ferror(file)) {
        if (!errno) errno = EIO;
        return -1;
    }
    return error;
}

int ini_parse(const char* path, IniHandler handler, void* user) {
    FILE* file = FS_OpenRead(path);
    if (!file) return -1;
    const int error = ini_parse_file(file, handler, user);
    // fclose may change errno, which CONFIG_NoteRead needs after a -1.
    const int err = errno;
    fclose(file);
    errno = err;
    return error;
}

int CONFIG_IniParse(const char* path, IniHandler handler, void* user) {
    // Restores the caller's setting rather than 1, as it may already have been off.
    const uint8_t saved = tr_enabled;
    tr_enabled = 0;
    const int result = ini_parse(path, handler, user);
    const int err = errno;
    tr_enabled = saved;
    errno = err;
    return result;
}
