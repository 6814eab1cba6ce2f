// The master drawings of the built-in fonts: every character once, 5 pixels
// wide and 9 high (row 0 holds capital accents, rows 1-7 the letter body,
// row 3 is the top of lower case, row 8 the descender). The three font sizes
// are scaled from these at compile time (font_build.h).
//
// Sheets are pictures: 9 text lines per strip of up to 16 glyphs, each glyph
// 5 characters ('#' lit, '.' clear) followed by one space.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace font_glyphs {

inline constexpr int W = 5;  // master width
inline constexpr int H = 9;  // master height
inline constexpr int PER_STRIP = 16;

// One drawing: bit c of rows[r] is column c (0 = left).
struct Master {
    std::array<uint8_t, H> rows{};
    constexpr bool get(int c, int r) const {
        return c >= 0 && c < W && r >= 0 && r < H && (rows[r] >> c & 1);
    }
};

// ASCII 32..127, in code order.
inline constexpr std::string_view ascii_sheet = R"(
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..#.. .#.#. .#.#. ..#.. ##... .##.. ..#.. ...#. .#... ..... ..... ..... ..... ..... .....
..... ..#.. .#.#. .#.#. .#### ##..# #..#. ..#.. ..#.. ..#.. ..#.. ..#.. ..... ..... ..... ....#
..... ..#.. ..... ##### #.#.. ...#. #.#.. .#... .#... ...#. #.#.# ..#.. ..... ..... ..... ...#.
..... ..#.. ..... .#.#. .###. ..#.. .#... ..... .#... ...#. .###. ##### ..... ##### ..... ..#..
..... ..#.. ..... ##### ..#.# .#... #.#.# ..... .#... ...#. #.#.# ..#.. ..... ..... ..... .#...
..... ..... ..... .#.#. ####. #..## #..#. ..... ..#.. ..#.. ..#.. ..#.. ..##. ..... .##.. #....
..... ..#.. ..... .#.#. ..#.. ...## .##.# ..... ...#. .#... ..... ..... ...#. ..... .##.. .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..#.. ..... ..... .....

..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
.###. ..#.. .###. ##### ...#. ##### ..##. ##### .###. .###. ..... ..... ...#. ..... .#... .###.
#...# .##.. #...# ...#. ..##. #.... .#... ....# #...# #...# .##.. .##.. ..#.. ..... ..#.. #...#
#..## ..#.. ....# ..#.. .#.#. ####. #.... ...#. #...# #...# .##.. .##.. .#... ##### ...#. ....#
#.#.# ..#.. ...#. ...#. #..#. ....# ####. ..#.. .###. .#### ..... ..... #.... ..... ....# ...#.
##..# ..#.. ..#.. ....# ##### ....# #...# .#... #...# ....# .##.. .##.. .#... ##### ...#. ..#..
#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. .##.. ..#.. ..#.. ..... ..#.. .....
.###. .###. ##### .###. ...#. .###. .###. .#... .###. .##.. ..... .#... ...#. ..... .#... ..#..
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
.###. .###. ####. .###. ###.. ##### ##### .###. #...# .###. ..### #...# #.... #...# #...# .###.
#...# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. ...#. #..#. #.... ##.## #...# #...#
....# #...# #...# #.... #...# #.... #.... #.... #...# ..#.. ...#. #.#.. #.... #.#.# ##..# #...#
.##.# ##### ####. #.... #...# ####. ####. #.### ##### ..#.. ...#. ##... #.... #.#.# #.#.# #...#
#.#.# #...# #...# #.... #...# #.... #.... #...# #...# ..#.. ...#. #.#.. #.... #...# #..## #...#
#.#.# #...# #...# #...# #..#. #.... #.... #...# #...# ..#.. #..#. #..#. #.... #...# #...# #...#
.###. #...# ####. .###. ###.. ##### #.... .#### #...# .###. .##.. #...# ##### #...# #...# .###.
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....

..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
####. .###. ####. .#### ##### #...# #...# #...# #...# #...# ##### .###. ..... .###. ..#.. .....
#...# #...# #...# #.... ..#.. #...# #...# #...# #...# #...# ....# .#... #.... ...#. .#.#. .....
#...# #...# #...# #.... ..#.. #...# #...# #...# .#.#. .#.#. ...#. .#... .#... ...#. #...# .....
####. #...# ####. .###. ..#.. #...# #...# #.#.# ..#.. ..#.. ..#.. .#... ..#.. ...#. ..... .....
#.... #.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#. ..#.. .#... .#... ...#. ...#. ..... .....
#.... #..#. #..#. ....# ..#.. #...# .#.#. #.#.# #...# ..#.. #.... .#... ....# ...#. ..... .....
#.... .##.# #...# ####. ..#.. .###. ..#.. .#.#. #...# ..#.. ##### .###. ..... .###. ..... .....
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... #####

..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
.#... ..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. ..... ..... .....
..#.. ..... #.... ..... ....# ..... .#..# ..... #.... ..... ..... #.... ..#.. ..... ..... .....
..... .###. #.##. .###. .##.# .###. .#... .#### #.##. .##.. ..##. #..#. ..#.. ##.#. #.##. .###.
..... ....# ##..# #.... #..## #...# ###.. #...# ##..# ..#.. ...#. #.#.. ..#.. #.#.# ##..# #...#
..... .#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.# #...# #...#
..... #...# #...# #...# #...# #.... .#... .#### #...# ..#.. ...#. #.#.. ..#.. #...# #...# #...#
..... .#### ####. .###. .#### .###. .#... ....# #...# .###. #..#. #..#. .###. #...# #...# .###.
..... ..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... ..... ..... .....

..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....
..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ...#. ..#.. .#... ..... .....
..... ..... ..... ..... .#... ..... ..... ..... ..... ..... ..... ..#.. ..#.. ..#.. ..... .....
####. .#### #.##. .#### ###.. #...# #...# #...# #...# #...# ##### ..#.. ..#.. ..#.. .#... .....
#...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#. .#... ..#.. ...#. #.#.# .....
#...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#.. ..#.. ..#.. ..#.. ...#. .....
####. .#### #.... ....# .#..# #..## .#.#. #.#.# .#.#. .#### .#... ..#.. ..#.. ..#.. ..... .....
#.... ....# #.... ####. ..##. .##.# ..#.. .#.#. #...# ....# ##### ...#. ..#.. .#... ..... .....
#.... ....# ..... ..... ..... ..... ..... ..... ..... .###. ..... ..... ..... ..... ..... .....
)";

// The symbols and letters that are not composed: in the order of `symbol_chars`.
inline constexpr std::string_view symbol_sheet = R"(
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .#... ..... ..... ..... ..#.. ..#..
..... ....# #.... ..... ..... #...# ..#.. ..#.. .###. .##.. ##... ..##. ..... ..... .#.#. .#.#.
..... ...## ##... ..... ..... .#.#. ..... .###. #..## #..#. .#... .#..# ..#.. ..... ..#.. ..#..
..... ..### ###.. ..#.. ##### ##### ..#.. #.#.# #.#.# .##.. .#..# .#... ..... .##.. .###. .#.#.
..#.. .#### ####. .###. .###. ..#.. .#... #.#.. #..## ..... ...#. ###.. ##### ..#.. ....# #...#
..... ..### ###.. ##### ..#.. ##### #.... #.#.# #.#.# ..... ..#.. .#... ..... ..#.. .#### #####
..... ...## ##... ..... ..... ..#.. #...# .###. #.#.# ..... .#.## .#..# ..#.. ..#.. #...# #...#
..... ....# #.... ..... ..... ..#.. .###. ..#.. .###. ..... #...# ##### ..... .###. .#### #...#
..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ...## ..... ..... ..... ..... .....
)";

inline constexpr std::array<char32_t, 16> symbol_chars = {
    U'\u00B7', U'\u25C0', U'\u25B6', U'\u25B2', U'\u25BC', U'\u00A5', U'\u00BF', U'\u00A2',
    U'\u00AE', U'\u00B0', U'\u00BD', U'\u00A3', U'\u00F7', U'\u0131', U'\u00E5', U'\u00C5',
};

// Accents, two rows each, set above a letter.
enum class Accent : uint8_t { Acute, Grave, Circumflex, Tilde, Diaeresis, Cedilla };
inline constexpr std::string_view accent_sheet = R"(
...#. .#... ..#.. .##.# ..... .....
..#.. ..#.. .#.#. #.##. .#.#. .....
)";

struct Composed {
    char32_t ch;
    char32_t base;
    Accent accent;
};

inline constexpr Composed composed[] = {
    {U'\u00E0', U'a', Accent::Grave},      {U'\u00E8', U'e', Accent::Grave},
    {U'\u00EC', U'\u0131', Accent::Grave}, {U'\u00F2', U'o', Accent::Grave},
    {U'\u00F9', U'u', Accent::Grave},      {U'\u00E2', U'a', Accent::Circumflex},
    {U'\u00EA', U'e', Accent::Circumflex}, {U'\u00EE', U'\u0131', Accent::Circumflex},
    {U'\u00F4', U'o', Accent::Circumflex}, {U'\u00FB', U'u', Accent::Circumflex},
    {U'\u00E3', U'a', Accent::Tilde},      {U'\u1EBD', U'e', Accent::Tilde},
    {U'\u0129', U'\u0131', Accent::Tilde}, {U'\u00F5', U'o', Accent::Tilde},
    {U'\u0169', U'u', Accent::Tilde},      {U'\u00E4', U'a', Accent::Diaeresis},
    {U'\u00EB', U'e', Accent::Diaeresis},  {U'\u00EF', U'\u0131', Accent::Diaeresis},
    {U'\u00F6', U'o', Accent::Diaeresis},  {U'\u00FC', U'u', Accent::Diaeresis},
    {U'\u00E1', U'a', Accent::Acute},      {U'\u00E9', U'e', Accent::Acute},
    {U'\u00ED', U'\u0131', Accent::Acute}, {U'\u00F3', U'o', Accent::Acute},
    {U'\u00FA', U'u', Accent::Acute},      {U'\u00F1', U'n', Accent::Tilde},
    {U'\u00E7', U'c', Accent::Cedilla},    {U'\u00C0', U'A', Accent::Grave},
    {U'\u00C8', U'E', Accent::Grave},      {U'\u00CC', U'I', Accent::Grave},
    {U'\u00D2', U'O', Accent::Grave},      {U'\u00D9', U'U', Accent::Grave},
    {U'\u00C2', U'A', Accent::Circumflex}, {U'\u00CA', U'E', Accent::Circumflex},
    {U'\u00CE', U'I', Accent::Circumflex}, {U'\u00D4', U'O', Accent::Circumflex},
    {U'\u00DB', U'U', Accent::Circumflex}, {U'\u00C3', U'A', Accent::Tilde},
    {U'\u1EBC', U'E', Accent::Tilde},      {U'\u0128', U'I', Accent::Tilde},
    {U'\u00D5', U'O', Accent::Tilde},      {U'\u0168', U'U', Accent::Tilde},
    {U'\u00C4', U'A', Accent::Diaeresis},  {U'\u00CB', U'E', Accent::Diaeresis},
    {U'\u00CF', U'I', Accent::Diaeresis},  {U'\u00D6', U'O', Accent::Diaeresis},
    {U'\u00DC', U'U', Accent::Diaeresis},  {U'\u00C1', U'A', Accent::Acute},
    {U'\u00C9', U'E', Accent::Acute},      {U'\u00CD', U'I', Accent::Acute},
    {U'\u00D3', U'O', Accent::Acute},      {U'\u00DA', U'U', Accent::Acute},
    {U'\u00D1', U'N', Accent::Tilde},
};

// ---- reading the sheets ------------------------------------------------------

// Calls f(line_index, line) for every non-empty line.
template <typename F>
constexpr void for_each_line(std::string_view sheet, F f) {
    int index = 0;
    size_t start = 0;
    while (start < sheet.size()) {
        size_t end = sheet.find('\n', start);
        if (end == std::string_view::npos) end = sheet.size();
        if (end > start) f(index++, sheet.substr(start, end - start));
        start = end + 1;
    }
}

// A sheet is well formed when it has whole strips of `rows` lines and every
// line holds `count` cells of '#' and '.' separated by single spaces.
constexpr bool sheet_ok(std::string_view sheet, int rows, int glyphs) {
    bool ok = true;
    int lines = 0;
    for_each_line(sheet, [&](int index, std::string_view line) {
        lines++;
        const int strip = index / rows;
        const int count = glyphs - strip * PER_STRIP < PER_STRIP ? glyphs - strip * PER_STRIP : PER_STRIP;
        if (count <= 0 || line.size() != static_cast<size_t>(count * (W + 1) - 1)) {
            ok = false;
            return;
        }
        for (size_t i = 0; i < line.size(); i++) {
            const char c = line[i];
            if ((i % (W + 1) == W) ? c != ' ' : (c != '#' && c != '.')) ok = false;
        }
    });
    const int strips = (glyphs + PER_STRIP - 1) / PER_STRIP;
    return ok && lines == strips * rows;
}

template <size_t N>
constexpr std::array<Master, N> read_sheet(std::string_view sheet, int rows) {
    std::array<Master, N> out{};
    for_each_line(sheet, [&](int index, std::string_view line) {
        const int strip = index / rows, r = index % rows;
        for (size_t k = 0; k * (W + 1) < line.size(); k++) {
            const size_t g = strip * PER_STRIP + k;
            if (g >= N) break;
            for (int c = 0; c < W; c++)
                if (line[k * (W + 1) + c] == '#') out[g].rows[r] |= static_cast<uint8_t>(1u << c);
        }
    });
    return out;
}

static_assert(sheet_ok(ascii_sheet, H, 96));
static_assert(sheet_ok(symbol_sheet, H, 16));
static_assert(sheet_ok(accent_sheet, 2, 6));

inline constexpr auto ascii = read_sheet<96>(ascii_sheet, H);
inline constexpr auto symbols = read_sheet<16>(symbol_sheet, H);
inline constexpr auto accents = read_sheet<6>(accent_sheet, 2);

// ---- composing accented letters -------------------------------------------

constexpr bool find_plain(char32_t ch, Master& out) {
    if (ch >= 32 && ch < 128) {
        out = ascii[ch - 32];
        return true;
    }
    for (size_t i = 0; i < symbol_chars.size(); i++)
        if (symbol_chars[i] == ch) {
            out = symbols[i];
            return true;
        }
    return false;
}

// Removes one of two equal neighbouring rows of the body rows first..7 (the
// first such pair; row `first` when there is none) by moving the rows above
// it down one: the body then starts at first + 1.
constexpr void squeeze(Master& g, int first) {
    int drop = first;
    for (int r = first + 1; r <= 7; r++)
        if (g.rows[r] == g.rows[r - 1]) {
            drop = r;
            break;
        }
    for (int r = drop; r > first; r--) g.rows[r] = g.rows[r - 1];
    g.rows[first] = 0;
}

// Lower case has room above its x-height (rows 0-2). A capital gives up
// equal neighbouring rows of its body so that the accent fits above with a
// clear row between them: an accent that touches the letter reads as part
// of it (a circumflex on O makes a drop, a tilde on A a crown).
constexpr Master compose(const Master& base, const Master& lower, bool capital, Accent accent) {
    Master g = base;
    if (accent == Accent::Cedilla) {
        g.rows[8] = 0b01100;  // ..##.
        return g;
    }
    Master a = accents[static_cast<int>(accent)];
    if (capital) {
        g.rows[0] = 0;
        squeeze(g, 1);  // body in rows 2-7
        if (accent == Accent::Diaeresis) {
            // Dots at the top, a clear row, the body one row shorter only.
            a.rows[0] = a.rows[1];
            a.rows[1] = 0;
        } else {
            squeeze(g, 2);  // body in rows 3-7, row 2 clear
            // Squeezed to the x-height, O would be its own lower case: the
            // capital gets a flat top.
            if (g.rows == lower.rows) g.rows[3] = 0b11111;
        }
    } else {
        g.rows[2] = 0;
    }
    g.rows[0] = a.rows[0];
    g.rows[1] = a.rows[1];
    return g;
}

// The drawing of a character; false when there is none.
constexpr bool design_for(char32_t ch, Master& out) {
    if (find_plain(ch, out)) return true;
    for (const Composed& c : composed)
        if (c.ch == ch) {
            Master base, lower;
            if (!find_plain(c.base, base)) return false;
            const bool capital = c.base >= U'A' && c.base <= U'Z';
            if (!capital || !find_plain(c.base + 32, lower)) lower = Master{};
            out = compose(base, lower, capital, c.accent);
            return true;
        }
    return false;
}

}  // namespace font_glyphs
