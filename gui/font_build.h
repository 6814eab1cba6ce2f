// Builds a font table at compile time from the master drawings.
//
// Table layout: height (1 byte); code ranges (first, last; 16-bit little
// endian each), ended by (0, 0); one 24-bit little-endian offset per glyph from
// the start of the table plus one that ends the last glyph; then the glyphs,
// column by column, ceil(height / 8) bytes a column, bit k of byte b = row 8b+k.
//
// A font of magnification z has cells of 6z x 9z display pixels. The master
// (5 x 9) is enlarged z times, smoothing diagonal steps, and every display pixel is 2 x 2 frame-buffer
// pixels, so the window's half-size image shows each one exactly.
#pragma once

#include <array>
#include <cstdint>

#include "gui/font_charset.h"
#include "gui/font_glyphs.h"

namespace font_build {

inline constexpr int MAX_SCALE = 3;

// A glyph at display resolution: bit c of rows[r] is column c.
struct Bitmap {
    int w = 0, h = 0;
    std::array<uint32_t, font_glyphs::H * MAX_SCALE> rows{};
    constexpr bool get(int c, int r) const {
        return c >= 0 && c < w && r >= 0 && r < h && (rows[r] >> c & 1);
    }
    constexpr void set(int c, int r, bool on) {
        if (on) rows[r] |= 1u << c;
    }
};

constexpr Bitmap from_master(const font_glyphs::Master& m) {
    Bitmap b;
    b.w = font_glyphs::W;
    b.h = font_glyphs::H;
    for (int r = 0; r < b.h; r++) b.rows[r] = m.rows[r];
    return b;
}

// A pixel and its eight neighbours (outside the glyph: clear).
struct Around {
    bool ul, up, ur, left, p, right, dl, down, dr;
};

constexpr Around around(const Bitmap& s, int x, int y) {
    return {s.get(x - 1, y - 1), s.get(x, y - 1),     s.get(x + 1, y - 1), s.get(x - 1, y),    s.get(x, y),
            s.get(x + 1, y),     s.get(x - 1, y + 1), s.get(x, y + 1),     s.get(x + 1, y + 1)};
}

// Enlarging keeps every lit pixel whole, so square corners stay square, and
// fills an empty pixel's corner only where two strokes meet there in a
// diagonal step (the pixel between them clear): slopes and bowls come out
// smooth, joints such as the middle of "+" stay crisp.
struct Steps {
    bool tl, tr, bl, br;
};

constexpr Steps steps(const Around& n) {
    return {n.left && n.up && !n.right && !n.down && !n.ul, n.up && n.right && !n.left && !n.down && !n.ur,
            n.left && n.down && !n.right && !n.up && !n.dl, n.right && n.down && !n.left && !n.up && !n.dr};
}

// Each pixel becomes `scale` x `scale` sub-pixels; `fill(k, around, steps)`
// says whether sub-pixel k (row by row) of an empty pixel is lit.
template <typename Fill>
constexpr Bitmap enlarge(const Bitmap& s, int scale, Fill fill) {
    Bitmap d;
    d.w = s.w * scale;
    d.h = s.h * scale;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            const Around n = around(s, x, y);
            const Steps st = steps(n);
            for (int k = 0; k < scale * scale; k++)
                d.set(scale * x + k % scale, scale * y + k / scale, n.p || fill(k, n, st));
        }
    return d;
}

constexpr Bitmap scale2(const Bitmap& s) {
    return enlarge(s, 2, [](int k, const Around&, const Steps& st) {
        const bool corner[4] = {st.tl, st.tr, st.bl, st.br};
        return corner[k];
    });
}

// Over 3 x 3 a step fills its corner sub-pixel, and the edge sub-pixels
// beside it where the slope carries on.
constexpr Bitmap scale3(const Bitmap& s) {
    return enlarge(s, 3, [](int k, const Around& n, const Steps& st) {
        const bool sub[9] = {
            st.tl, (st.tl && n.ur) || (st.tr && n.ul), st.tr, (st.tl && n.dl) || (st.bl && n.ul),
            false, (st.tr && n.dr) || (st.br && n.ur), st.bl, (st.bl && n.dr) || (st.br && n.dl),
            st.br};
        return sub[k];
    });
}

constexpr Bitmap glyph_at(int code, int scale) {
    font_glyphs::Master m;
    if (!font_glyphs::design_for(font_charset[code], m)) m = font_glyphs::Master{};
    const Bitmap b = from_master(m);
    return scale == 3 ? scale3(b) : scale == 2 ? scale2(b) : b;
}

// Every character of the charset has a drawing.
constexpr bool charset_drawn() {
    for (int code = 0; code < FONT_NUM_CODES; code++) {
        font_glyphs::Master m;
        if (font_charset[code] != 0 && !font_glyphs::design_for(font_charset[code], m)) return false;
    }
    return true;
}
static_assert(charset_drawn(), "a character of the charset has no drawing");

template <int Scale>
struct Geometry {
    static constexpr int height = 18 * Scale;  // frame-buffer pixels
    static constexpr int columns = 12 * Scale;
    static constexpr int bytes_per_column = (height + 7) / 8;
    static constexpr int glyph_bytes = columns * bytes_per_column;
    static constexpr int header = 1 + 4 + 4;
    static constexpr int offsets = header;
    static constexpr int data = offsets + 3 * (FONT_NUM_CODES + 1);
    static constexpr int size = data + FONT_NUM_CODES * glyph_bytes;
    static constexpr int left_margin = 1;  // display pixels before the drawing (none for the tiny font)
};

template <int Scale>
constexpr std::array<uint8_t, Geometry<Scale>::size> build_table() {
    using G = Geometry<Scale>;
    std::array<uint8_t, G::size> t{};
    t[0] = G::height;
    t[1] = 0;  // one range: 0 .. FONT_NUM_CODES - 1
    t[2] = 0;
    t[3] = (FONT_NUM_CODES - 1) & 0xFF;
    t[4] = (FONT_NUM_CODES - 1) >> 8;
    // t[5..8]: the (0, 0) terminator
    for (int i = 0; i <= FONT_NUM_CODES; i++) {
        const uint32_t off = G::data + i * G::glyph_bytes;
        t[G::offsets + 3 * i] = off & 0xFF;
        t[G::offsets + 3 * i + 1] = (off >> 8) & 0xFF;
        t[G::offsets + 3 * i + 2] = (off >> 16) & 0xFF;
    }
    const int margin = Scale == 1 ? 0 : G::left_margin;
    for (int code = 0; code < FONT_NUM_CODES; code++) {
        const Bitmap b = glyph_at(code, Scale);
        const int base = G::data + code * G::glyph_bytes;
        // Each display pixel is two buffer columns by two buffer rows.
        for (int dc = 0; dc < b.w; dc++) {
            uint64_t column = 0;
            for (int r = 0; r < b.h; r++)
                if (b.rows[r] >> dc & 1) column |= uint64_t{3} << (2 * r);
            const int col = 2 * (dc + margin);
            for (int k = 0; k < G::bytes_per_column; k++) {
                const auto byte = static_cast<uint8_t>(column >> (8 * k));
                t[base + col * G::bytes_per_column + k] = byte;
                t[base + (col + 1) * G::bytes_per_column + k] = byte;
            }
        }
    }
    return t;
}

}  // namespace font_build
