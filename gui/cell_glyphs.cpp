// The cell glyphs, defined through the canvas of custom character n (which
// stores its first 12 x 18 pixels as character n when it is closed).
#include "gui/cell_glyphs.h"

#include "hal/display.h"

namespace {
constexpr unsigned FULL = CELL_GLYPH_FIRST;                      // 224
constexpr unsigned FROM_BOTTOM = FULL + 1;                       // 225..241: 1..17 rows
constexpr unsigned FROM_LEFT = FROM_BOTTOM + CELL_PIXELS_H - 1;  // 242..252: 1..11 columns
constexpr unsigned TRACK = FROM_LEFT + CELL_PIXELS_W - 1;        // 253..255: top, middle, bottom
// The ranges are chained, so a change to the cell size moves the later glyphs. Numbers above 255
// would wrap onto other characters in LCD_DrawCell, which keeps only the low 8 bits.
static_assert(TRACK + 2 == 255, "the cell glyphs end at the last custom character");

template <typename Lit>
void define(unsigned n, Lit lit) {
    // Opening the canvas of character n comes first and closing it last, because the close is what
    // stores the pixels.
    LCD_SetMappedWindow(n);
    for (int r = 0; r < CELL_PIXELS_H; r++)
        for (int c = 0; c < CELL_PIXELS_W; c++)
            if (lit(c, r)) LCD_DrawMappedPixelXY(c, r, 1);
    LCD_SetMappedWindow(0);
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

void LCD_DefineCellGlyphs() {
    define(FULL, [](int, int) { return true; });
    // k = 1 lights only row 17 and gives character 225; k = 17 lights rows 1 to 17 and gives 241.
    // A completely lit cell is the separate FULL glyph.
    for (int k = 1; k < CELL_PIXELS_H; k++)
        define(FROM_BOTTOM + k - 1, [k](int, int r) { return r >= CELL_PIXELS_H - k; });
    for (int k = 1; k < CELL_PIXELS_W; k++) define(FROM_LEFT + k - 1, [k](int c, int) { return c < k; });
    // The track is narrower than the thumb so the two read apart.
    const auto side = [](int c) { return c == 2 || c == CELL_PIXELS_W - 3; };
    const auto across = [](int c) { return c >= 2 && c <= CELL_PIXELS_W - 3; };
    define(TRACK, [&](int c, int r) { return side(c) || (r == 0 && across(c)); });
    define(TRACK + 1, [&](int c, int) { return side(c); });
    define(TRACK + 2, [&](int c, int r) { return side(c) || (r == CELL_PIXELS_H - 1 && across(c)); });
}

unsigned CELL_Full() { return FULL; }
// 5 rows give 225 + 5 - 1 = 229. Out-of-range counts are clamped: 0 still lights one row and 18
// only 17, so callers handle empty and full cells themselves.
unsigned CELL_FromBottom(int rows) { return FROM_BOTTOM + clamp(rows, 1, CELL_PIXELS_H - 1) - 1; }
unsigned CELL_FromLeft(int columns) { return FROM_LEFT + clamp(columns, 1, CELL_PIXELS_W - 1) - 1; }
unsigned CELL_Track(TrackPart part) {
    switch (part) {
        case TrackPart::Top: return TRACK;
        case TrackPart::Bottom: return TRACK + 2;
        default: return TRACK + 1;
    }
}

void LCD_DrawCell(int x, int y, unsigned glyph) {
    // Cells outside the display are dropped, so callers may run past its edges.
    if (x < 0 || y < 0 || x >= LCD_WIDTH || y >= LCD_HEIGHT) return;
    LCD_DrawCustomChar(x, y, glyph & 0xFF, 1);
}

void LCD_ClearCell(int x, int y) {
    if (x < 0 || y < 0 || x >= LCD_WIDTH || y >= LCD_HEIGHT) return;
    // Units become frame-buffer pixels: cell x = 3 covers pixel columns 36 to 47.
    const unsigned px = static_cast<unsigned>(LCD_UNIT_W * x), py = static_cast<unsigned>(LCD_UNIT_H * y);
    LCD_DrawStart(px, py, px + LCD_UNIT_W - 1, py + LCD_UNIT_H - 1, DRAW_NWSE);
    for (unsigned r = 0; r < LCD_UNIT_H; r++) LCD_DrawSpan(px, py + r, LCD_UNIT_W, 0);
    LCD_DrawStop();
    LCD_MarkCell(x, y, 1, ' ');
}
