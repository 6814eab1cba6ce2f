/*
 * Expands printf-style formats one character at a time, without ever holding the whole result.
 * Each public wrapper pairs a sink function with its user pointer and hands both to tfp_format,
 * which walks the format, converts numbers in a small local array and sends everything through one
 * Output. That Output carries the remaining character budget, so literals, padding and converted
 * text all count against the same limit.
 */
#include "core/tfp_format.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

struct Output {
    void* user;
    tfp_putc put;
    int left;  // characters still allowed; negative: no limit

    bool full() const { return left == 0; }
    void emit(char c) {
        if (left == 0) return;
        if (left > 0) left--;
        put(user, c);
    }
};

// Digits of `num`, most significant first, no leading zeros ("0" for 0).
// `buf` needs 11 bytes (ten decimal digits or eight hex digits, plus the end).
void num_to_text(uint32_t num, unsigned base, bool upper, char* buf) {
    char rev[10];
    int n = 0;
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out least significant first, so they are collected in rev and copied backwards:
    // 507 in base 16 gives "bf1", then "1fb". Testing after the first pass is what makes 0 yield a
    // digit.
    do {
        rev[n++] = digits[num % base];
        num /= base;
    } while (num);
    while (n) *buf++ = rev[--n];
    *buf = '\0';
}

// A zero or negative pad emits nothing, so text wider than its field is printed whole.
void emit_pad(Output& out, int pad, bool zero) {
    while (pad-- > 0 && !out.full()) out.emit(zero ? '0' : ' ');
}

void emit_padded(Output& out, int width, bool zero, const char* text) {
    emit_pad(out, width - static_cast<int>(strlen(text)), zero);
    while (*text && !out.full()) out.emit(*text++);
}

void put_buffer(void* user, char c) {
    // A reference to the caller's cursor, so the advance carries over to the next character.
    char*& p = *static_cast<char**>(user);
    *p++ = c;
    *p = '\0';  // what was written so far is always a terminated string
}

void put_file(void* user, char c) { fputc(static_cast<unsigned char>(c), static_cast<FILE*>(user)); }

void put_console(void*, char) {}

}  // namespace

void tfp_format(void* user, tfp_putc put, int max, const char* format, va_list args) {
    Output out{user, put, max < 0 ? -1 : max};
    // Sized for the longest number, "-2147483648": eleven characters plus the terminator.
    char text[12];
    char ch;
    while ((ch = *format++) != '\0' && !out.full()) {
        if (ch != '%') {
            out.emit(ch);
            continue;
        }
        bool zero = false;
        int width = 0;
        ch = *format++;
        if (ch == '0') {
            zero = true;
            ch = *format++;
        }
        while (ch >= '0' && ch <= '9') {
            width = width * 10 + (ch - '0');
            // Clamping inside the loop keeps the next step at 10009 or less, so a long run of
            // digits cannot overflow.
            if (width > TFP_MAX_WIDTH) width = TFP_MAX_WIDTH;
            ch = *format++;
        }
        if (ch == 'l') ch = *format++;
        switch (ch) {
            // Must return here: format already points past the terminator, and another pass of the
            // loop would read beyond the string.
            case '\0': return;  // a "%" at the very end ends the output
            case 'd': {
                const int32_t v = va_arg(args, int32_t);
                // Negate in unsigned arithmetic so INT32_MIN survives.
                const uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                if (v < 0) {
                    text[0] = '-';
                    num_to_text(mag, 10, false, text + 1);
                } else {
                    num_to_text(mag, 10, false, text);
                }
                emit_padded(out, width, zero, text);
                break;
            }
            case 'u':
                num_to_text(va_arg(args, uint32_t), 10, false, text);
                emit_padded(out, width, zero, text);
                break;
            case 'x':
            case 'X':
                num_to_text(va_arg(args, uint32_t), 16, ch == 'X', text);
                emit_padded(out, width, zero, text);
                break;
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                // Padded and sent separately because emit_padded measures with strlen, which would
                // drop a zero character.
                emit_pad(out, width - 1, zero);
                out.emit(c);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                // A null string prints as an empty one, still padded to the width.
                emit_padded(out, width, zero, s ? s : "");
                break;
            }
            case '%': out.emit('%'); break;
            default: break;  // unsupported: print nothing, take no argument
        }
    }
}

void tfp_sprintf(char* buffer, const char* format, ...) {
    // put_buffer terminates only after storing a character, so an empty result needs this.
    buffer[0] = '\0';
    char* p = buffer;
    va_list args;
    va_start(args, format);
    tfp_format(&p, put_buffer, -1, format, args);
    va_end(args);
}

void tfp_snprintf(char* buffer, size_t size, const char* format, ...) {
    // Comes first because size - 1 would wrap around for 0.
    if (size == 0) return;
    buffer[0] = '\0';
    char* p = buffer;
    // Capped before the cast, since a negative max would mean no limit. A size of 8 gives 7
    // characters plus the terminator.
    const int max = size - 1 > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size - 1);
    va_list args;
    va_start(args, format);
    tfp_format(&p, put_buffer, max, format, args);
    va_end(args);
}

void tfp_fprintf(FILE* file, const char* format, ...) {
    if (!file) return;
    va_list args;
    va_start(args, format);
    tfp_format(file, put_file, -1, format, args);
    va_end(args);
}

void tfp_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    tfp_format(nullptr, put_console, -1, format, args);
    va_end(args);
}
