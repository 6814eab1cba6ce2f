#include "gui/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "gui/font_charset.h"
#include "gui/font_glyphs.h"
#include "tests/gui/display_fixture.h"

namespace {

struct TableCase {
    const uint8_t* data;
    size_t size;
    int height;
    int zoom;
};

std::vector<TableCase> Tables() {
    return {{tw8816_fon, tw8816_fon_size, 18, 1},
            {tw8816_2_fon, tw8816_2_fon_size, 36, 2},
            {tw8816_3_fon, tw8816_3_fon_size, 54, 3}};
}

unsigned Get24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

bool Bit(const FontGlyph& g, int col, int row) {
    return g.columns[col * g.bytes_per_column + row / 8] >> (row % 8) & 1;
}

std::vector<uint8_t> Pixels(const FontGlyph& g, int height) {
    std::vector<uint8_t> out;
    for (int c = 0; c < g.width; c++)
        for (int r = 0; r < height; r++) out.push_back(Bit(g, c, r));
    return out;
}

}  // namespace

TEST(FontTable, LayoutOfEachBuiltInTable) {
    for (const TableCase& t : Tables()) {
        SCOPED_TRACE(t.height);
        EXPECT_EQ(t.data[0], t.height);
        // One range 0..201, then the (0, 0) terminator.
        EXPECT_EQ(t.data[1] | t.data[2] << 8, 0);
        EXPECT_EQ(t.data[3] | t.data[4] << 8, 201);
        EXPECT_EQ(t.data[5] | t.data[6] << 8 | t.data[7] << 16 | t.data[8] << 24, 0);
        const uint8_t* offsets = t.data + 9;
        const unsigned bpc = (t.height + 7) / 8;
        for (int i = 0; i < FONT_NUM_CODES; i++) {
            const unsigned a = Get24(offsets + 3 * i), b = Get24(offsets + 3 * i + 3);
            ASSERT_EQ(b - a, 12u * t.zoom * bpc) << "glyph " << i;  // every glyph fills its cell
        }
        EXPECT_EQ(Get24(offsets + 3 * FONT_NUM_CODES), t.size);
    }
}

TEST(FontTable, OpenFontReadsHeightZoomAndRanges) {
    for (const TableCase& t : Tables()) {
        FontDef f;
        open_font(&f, t.data, 7);
        EXPECT_EQ(f.index, 7);
        EXPECT_EQ(f.height, t.height);
        EXPECT_EQ(f.zoom, t.zoom);
        EXPECT_EQ(f.range[0], 0);
        EXPECT_EQ(f.range[1], 201);
        EXPECT_EQ(f.range[2], 0);
        EXPECT_EQ(f.range[3], 0);
    }
}

// Every display pixel is a 2 x 2 block at even buffer coordinates, so the
// half-size window image shows each glyph without blur.
TEST(FontTable, GlyphsAreMadeOfAlignedTwoByTwoBlocks) {
    for (const TableCase& t : Tables()) {
        FontDef f;
        open_font(&f, t.data, 1);
        for (int code = 0; code < FONT_NUM_CODES; code++) {
            const FontGlyph g = font_glyph(f, code);
            for (int c = 0; c < g.width; c += 2)
                for (int r = 0; r < t.height; r += 2) {
                    const bool b = Bit(g, c, r);
                    ASSERT_TRUE(Bit(g, c + 1, r) == b && Bit(g, c, r + 1) == b && Bit(g, c + 1, r + 1) == b)
                        << "font " << t.height << " code " << code << " at " << c << "," << r;
                }
        }
    }
}

// A drawn character has a glyph, a blank code has none, and no two characters
// look alike (a slip in the drawings would show up here).
TEST(FontTable, EveryCharacterHasItsOwnGlyph) {
    for (const TableCase& t : Tables()) {
        FontDef f;
        open_font(&f, t.data, 1);
        std::map<std::vector<uint8_t>, int> seen;
        for (int code = 0; code < FONT_NUM_CODES; code++) {
            const std::vector<uint8_t> px = Pixels(font_glyph(f, code), t.height);
            const bool lit = std::find(px.begin(), px.end(), 1) != px.end();
            const char32_t c = font_charset[code];
            if (c == 0 || c == U' ') {
                EXPECT_FALSE(lit) << "code " << code;
                continue;
            }
            EXPECT_TRUE(lit) << "code " << code;
            const auto [it, fresh] = seen.emplace(px, code);
            EXPECT_TRUE(fresh) << "codes " << it->second << " and " << code << " look the same";
        }
    }
}

// An accent that touches its letter reads as part of it (a circumflex on O
// makes a drop): every accent above a letter is parted from it by a clear
// row, and the letter keeps its baseline.
TEST(FontDrawings, AccentsStandClearOfTheirLetters) {
    using namespace font_glyphs;
    auto lit = [](const Master& m, int r) { return m.rows[r] != 0; };
    for (const Composed& c : composed) {
        if (c.accent == Accent::Cedilla) continue;
        SCOPED_TRACE(static_cast<uint32_t>(c.ch));
        Master m, base;
        ASSERT_TRUE(design_for(c.ch, m));
        ASSERT_TRUE(design_for(c.base, base));
        int r = 0;
        while (r < H && !lit(m, r)) r++;  // the accent
        while (r < H && lit(m, r)) r++;
        EXPECT_TRUE(r < H && !lit(m, r)) << "no clear row under the accent";
        while (r < H && !lit(m, r)) r++;
        EXPECT_LT(r, H) << "no letter under the accent";
        int last = H - 1, base_last = H - 1;
        while (last > 0 && !lit(m, last)) last--;
        while (base_last > 0 && !lit(base, base_last)) base_last--;
        EXPECT_EQ(last, base_last) << "off the baseline";
    }
}

TEST(FontTable, GlyphIndexCountsTheCodesOfEarlierRanges) {
    // Two ranges: 'A'..'C' (glyphs 0-2) and 'x'..'z' (glyphs 3-5), one column each.
    uint8_t table[1 + 4 * 3 + 3 * 7 + 6 * 3] = {18, 'A', 0, 'C', 0, 'x', 0, 'z', 0, 0, 0, 0, 0};
    for (int i = 0; i <= 6; i++) {
        const unsigned off = 13 + 21 + 3 * i;
        table[13 + 3 * i] = off & 0xFF;
        table[14 + 3 * i] = off >> 8;
    }
    FontDef f;
    open_font(&f, table, 1);
    const std::pair<uint32_t, int> cases[] = {{'A', 0}, {'C', 2}, {'x', 3}, {'z', 5},
                                              {'D', 0}, {'w', 0}, {0, 0}};
    for (auto [code, index] : cases) EXPECT_EQ(font_glyph_index(f, code), index) << code;
    EXPECT_EQ(font_glyph(f, 'y').width, 1);
}

using FontPrint = DisplayTest;

TEST_F(FontPrint, SetFontSelectsByNumberAndReturnsThePrevious) {
    EXPECT_EQ(LCD_SetFont(3), FONT_DEFAULT);
    EXPECT_EQ(LCD_GetFont(), FONT_TINY);
    EXPECT_EQ(LCD_SetFont(2), FONT_TINY);
    EXPECT_EQ(LCD_SetFont(7), FONT_LARGE);  // anything else is the default font
    EXPECT_EQ(LCD_GetFont(), FONT_DEFAULT);
    EXPECT_EQ(FONT_GetFromString("Big"), 1u);
}

TEST_F(FontPrint, LineFeedReturnsToTheStartColumn) {
    uint16_t w, h;
    EXPECT_EQ(LCD_GetStringDimensions("AB\nC", &w, &h), 4);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    LCD_PrintStringXY(10, 4, "AB\nC");
    EXPECT_EQ(Line(4).substr(10, 4), U"A B ");
    EXPECT_EQ(Line(5).substr(10, 4), U"    ");
    EXPECT_EQ(Line(6).substr(10, 4), U"C   ");
}

TEST_F(FontPrint, StringDimensionsPerFont) {
    struct Case {
        unsigned font;
        const char* text;
        uint16_t w, h;
    } cases[] = {
        {1, "", 0, 2},        {1, "Hello", 10, 2}, {1, "a\nlonger\nb", 12, 6},
        {2, "abc", 9, 3},     {3, "abc", 3, 1},    {1, "\xc3\xa9t\xc3\xa9", 6, 2},  // code points, not bytes
        {1, "ab\x80z", 4, 2},  // a byte that cannot start a sequence ends the text
    };
    for (const Case& c : cases) {
        LCD_SetFont(c.font);
        uint16_t w, h, cw, ch;
        LCD_GetStringDimensions(c.text, &w, &h);
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        LCD_GetCharDimensions('W', &cw, &ch);
        EXPECT_EQ(cw, c.font == 1 ? 2 : c.font == 2 ? 3 : 1);
        EXPECT_EQ(ch, cw);
    }
}

TEST_F(FontPrint, DefaultAndTinyCharactersSnapToEvenUnits) {
    LCD_PrintCharXY(5, 3, 'A');  // default font: lands on (4, 2)
    EXPECT_EQ(Line(2)[4], U'A');
    EXPECT_GT(LitIn(48, 36, 24, 36), 0);
    EXPECT_EQ(LitIn(72, 36, 24, 36), 0);
    LCD_SetFont(FONT_TINY);
    LCD_PrintCharXY(9, 7, 'B');  // tiny: lands on (8, 6), one unit
    EXPECT_EQ(Line(6)[8], U'B');
    EXPECT_EQ(Line(6)[9], U' ');
    EXPECT_GT(LitIn(96, 108, 12, 18), 0);
    EXPECT_EQ(LitIn(108, 108, 12, 18), 0);
}

// On the two-unit grid every other large character would cover a third of
// its neighbour; large characters stay where they are put.
TEST_F(FontPrint, LargeCharactersDoNotOverlap) {
    LCD_SetFont(FONT_LARGE);
    LCD_PrintStringXY(1, 1, "MW");
    EXPECT_EQ(Line(1).substr(0, 8), U" M  W   ");
    const int m = LitIn(12, 18, 36, 54);
    EXPECT_GT(m, 0);
    // Redrawing W leaves M whole.
    LCD_PrintCharXY(4, 1, 'W');
    EXPECT_EQ(LitIn(12, 18, 36, 54), m);
}

TEST_F(FontPrint, PrintingClearsTheCellAndUsesTheColour) {
    LCD_PrintCharXY(0, 0, '#');
    const int lit = LitIn(0, 0, 24, 36);
    EXPECT_GT(lit, 0);
    LCD_PrintCharXY(0, 0, ' ');
    EXPECT_EQ(LitIn(0, 0, 24, 36), 0);
    EXPECT_TRUE(Background(0, 0));
    LCD_SetFontColor(0);  // colour 0 draws background: invisible text
    LCD_PrintCharXY(2, 0, '#');
    EXPECT_EQ(LitIn(24, 0, 24, 36), 0);
    EXPECT_EQ(Line(0)[2], U'#');
}

TEST_F(FontPrint, CharactersGoThroughTheCharacterMap) {
    // "*" and "~" have their own glyph places, "^" shows as "?", UTF-8 is decoded.
    LCD_PrintStringXY(0, 0, "*~^{|}_\xc3\xa9\xc3\x91\xc5\xa0\xc5\x81");
    EXPECT_EQ(Line(0).substr(0, 22), U"* ~ ? ( ! ) - é Ñ S ? ");
}

TEST_F(FontPrint, MarkersOfTheGui) {
    const uint32_t markers[] = {0, 27, 28, 29, 30};
    int x = 0;
    for (uint32_t m : markers) {
        LCD_PrintCharXY(x, 0, m);
        EXPECT_GT(LitIn(x * 12, 0, 24, 36), 0) << m;
        x += 2;
    }
    EXPECT_EQ(Line(0).substr(0, 10), U"· ◀ ▶ ▲ ▼ ");
}

TEST_F(FontPrint, CustomCharacterCodesShowAsHash) {
    LCD_PrintStringXY(0, 2,
                      "a\xe4\xb8\xad"
                      "b");  // U+4E2D: custom character 0x2D
    EXPECT_EQ(Line(2).substr(0, 6), U"a # b ");
    EXPECT_EQ(Line(3).substr(0, 6), U"      ");
}

TEST_F(FontPrint, ClippedAtTheEdges) {
    LCD_PrintCharXY(65, 25, 'Z');  // default: snaps to (64, 24), fully on screen
    EXPECT_EQ(Line(24)[64], U'Z');
    LCD_SetFont(FONT_LARGE);
    LCD_PrintCharXY(64, 24, 'M');  // a third of it is past each edge
    EXPECT_EQ(Line(24)[64], U'M');
    EXPECT_GT(LitIn(768, 432, 24, 36), 0);
    // Wholly or partly off screen: nothing breaks, nothing wraps round.
    LCD_PrintCharXY(-1, 0, 'M');
    EXPECT_GT(LitIn(0, 0, 24, 54), 0);
    LCD_PrintCharXY(66, 0, 'M');
    LCD_PrintCharXY(0, 26, 'M');
    LCD_PrintCharXY(-100, -100, 'M');
    LCD_PrintCharXY(100000, 100000, 'M');
    EXPECT_EQ(Line(0)[0], U' ');  // the part at -1 covers cell 0 but starts off screen
    EXPECT_EQ(LitIn(0, 468 - 18, 24, 18), 0);
}
