// The screen text (26 lines of 66 cells, UTF-8) read cell by cell.
#pragma once

#include <string>

#include "tests/support/screen_text.h"

namespace txtest {

// Line y of a screen text with one char32_t per display cell.
inline std::u32string CellLine(const std::string& screen, int y) {
    const std::string line = ScreenLine(screen, y);
    std::u32string out;
    for (size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n && i + k < line.size(); k++) c = (c << 6) | (line[i + k] & 0x3F);
        out += c;
        i += n;
    }
    return out;
}

inline char32_t CellAt(const std::string& screen, int x, int y) {
    const std::u32string line = CellLine(screen, y);
    return x >= 0 && static_cast<size_t>(x) < line.size() ? line[x] : U' ';
}

// How many cells of the box (x, y, w, h) show graphics ('#').
inline int GraphicCells(const std::string& screen, int x, int y, int w, int h) {
    int n = 0;
    for (int cy = y; cy < y + h; cy++)
        for (int cx = x; cx < x + w; cx++) n += CellAt(screen, cx, cy) == U'#';
    return n;
}

}  // namespace txtest
