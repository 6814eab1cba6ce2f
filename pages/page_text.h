// Text helpers of the screens: bounded appending, measuring, and shortening a
// text to the width of a button.
#pragma once

#include <cstddef>
#include <cstdint>

// Formats onto the end of the text in `buf` (`size` bytes), never past it.
// Returns the new length.
size_t PAGE_AppendF(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Copies `text` into `buf` and, while it is wider than `width` - 2 units in
// the current font, drops its last character (a trailing "." already there
// not counted) and ends it with "..". Returns buf.
const char* PAGE_ShortenToFit(char* buf, size_t size, const char* text, unsigned width);

// The width of `text` in display units when drawn in font `font` (the
// current font is left as it was).
uint16_t PAGE_TextWidth(const char* text, unsigned font);
// The width of the selection marker that a selected button or list row
// draws in front of its text, in font `font`.
uint16_t PAGE_MarkerWidth(unsigned font);
