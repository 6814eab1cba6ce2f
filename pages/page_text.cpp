/*
 * Builds and measures text for the screens, writing only into buffers the caller owns and within
 * the size given. The LCD's current font is shared state: the two width functions switch it and
 * put the old one back, while shortening measures in whatever font is set, so its caller has to
 * choose the font first.
 */
#include "pages/page_text.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "core/strings.h"
#include "core/tfp_format.h"
#include "gui/label.h"
#include "gui/lcd.h"

size_t PAGE_AppendF(char* buf, size_t size, const char* format, ...) {
    if (!buf || size == 0) return 0;
    size_t n = strnlen(buf, size - 1);
    buf[n] = '\0';
    if (n + 1 >= size) return n;
    char* p = buf + n;
    va_list args;
    va_start(args, format);
    // The callback checks no bounds itself; the limit of size - n - 1, which is 4 for "abc" in 8
    // bytes, leaves the last byte for the terminator.
    tfp_format(
        &p,
        [](void* user, char c) {
            char*& out = *static_cast<char**>(user);
            *out++ = c;
            *out = '\0';
        },
        static_cast<int>(size - n - 1), format, args);
    va_end(args);
    return static_cast<size_t>(p - buf);
}

const char* PAGE_ShortenToFit(char* buf, size_t size, const char* text, unsigned width) {
    if (!buf || size == 0) return "";
    strlcpy(buf, text ? text : "", size);
    const unsigned limit = width > 2 ? width - 2 : 0;
    // Each round gives up one more character: "Throttle" becomes "Throttl..", then "Thrott..". If
    // even ".." is too wide, the text ends up empty.
    for (;;) {
        uint16_t w = 0, h = 0;
        LCD_GetStringDimensions(buf, &w, &h);
        size_t len = strlen(buf);
        if (w <= limit || len == 0) break;
        // Drop the character before a ".." already added, then end with "..".
        if (len >= 2 && buf[len - 1] == '.' && buf[len - 2] == '.') len -= 2;
        if (len == 0) {
            buf[0] = '\0';
            break;
        }
        // One whole character: continuation bytes, then the lead byte.
        while (len > 1 && (static_cast<unsigned char>(buf[len - 1]) & 0xC0) == 0x80) len--;
        len--;
        buf[len] = '\0';
        if (len + 2 < size) {
            buf[len] = '.';
            buf[len + 1] = '.';
            buf[len + 2] = '\0';
        }
    }
    return buf;
}

uint16_t PAGE_TextWidth(const char* text, unsigned font) {
    const uint8_t previous = LCD_SetFont(font);
    uint16_t w = 0, h = 0;
    LCD_GetStringDimensions(text ? text : "", &w, &h);
    LCD_SetFont(previous);
    return w;
}

uint16_t PAGE_MarkerWidth(unsigned font) {
    const uint8_t previous = LCD_SetFont(font);
    uint16_t w = 0, h = 0;
    LCD_GetCharDimensions(GUI_MARKER_CHAR, &w, &h);
    LCD_SetFont(previous);
    return w;
}
