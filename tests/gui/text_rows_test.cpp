// The text printer and the fills draw whole rows in one call; what they leave
// in the frame buffer, the screen text and the window must be what drawing
// pixel by pixel through the stream leaves, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/common/display.h"
#include "gui/font.h"
#include "gui/lcd.h"
#include "tests/support/clean_display.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Shot {
    Bytes fb;
    std::string text;
};

// Prints OSD code c at unit (x, y) in font `font` and colour `color`.
using Printer = void (*)(int font, int x, int y, uint32_t c, uint16_t color);

constexpr int FONTS[] = {FONT_TINY, FONT_DEFAULT, FONT_LARGE};

FontDef font_def(int font) {
    FontDef f;
    open_font(&f,
              font == FONT_TINY    ? tw8816_fon
              : font == FONT_LARGE ? tw8816_3_fon
                                   : tw8816_2_fon,
              static_cast<uint8_t>(font));
    return f;
}

// The printer as it was: the cell cleared pixel by pixel through the
// stream, then every set glyph bit drawn on its own.
void print_per_pixel(int font, int x, int y, uint32_t c, uint16_t color) {
    const FontDef f = font_def(font);
    const int zoom = f.zoom;
    const FontGlyph g = font_glyph(f, c);
    if (!g.width) return;
    if (zoom != 3) {
        x &= ~1;
        y &= ~1;
    }
    const int cell_w = LCD_UNIT_W * zoom, cell_h = LCD_UNIT_H * zoom;
    const int px = LCD_UNIT_W * x, py = LCD_UNIT_H * y;
    const int x0 = px < 0 ? 0 : px, y0 = py < 0 ? 0 : py;
    const int x1 = px + cell_w - 1, y1 = py + cell_h - 1;
    if (x1 < 0 || y1 < 0 || x0 >= DISPLAY_FB_WIDTH || y0 >= DISPLAY_FB_HEIGHT) return;
    LCD_DrawStart(x0, y0, x1, y1, DRAW_NWSE);
    for (int n = (x1 - x0 + 1) * (y1 - y0 + 1); n > 0; n--) LCD_DrawPixel(0);
    const int width = g.width < cell_w ? g.width : cell_w;
    const int height = f.height < cell_h ? f.height : cell_h;
    for (int i = 0; i < width; i++) {
        const uint8_t* column = g.columns + i * g.bytes_per_column;
        for (int j = 0; j < height; j++)
            if ((column[j / 8] >> (j % 8) & 1) && px + i >= 0 && py + j >= 0)
                LCD_DrawPixelXY(px + i, py + j, color);
    }
    LCD_DrawStop();
    LCD_MarkCell(x, y, zoom, c);
}

void print_by_rows(int font, int x, int y, uint32_t c, uint16_t color) {
    LCD_SetFont(font);
    LCD_SetFontColor(color);
    FONT_PrintCodeXY(x, y, c);
}

// A text-grid fill as LCD_FillRect does it with no canvas open: a space in
// every cell of the box.
void fill_per_pixel(int font, int x, int y, int w, int h) {
    const int step = font_def(font).zoom;
    for (int r = 0; r < h; r += step)
        for (int c = 0; c < w; c += step) print_per_pixel(font, x + c, y + r, ' ', 0xFFFF);
}

void fill_by_rows(int font, int x, int y, int w, int h) {
    LCD_SetFont(font);
    LCD_FillRect(x, y, w, h, 0);
}

class TextRows : public ::testing::Test {
protected:
    void SetUp() override {
        txtest::ResetDisplay();
        LCD_Clear(0);
        DisplayRect r;
        DISPLAY_TakeDirty(r);
        DISPLAY_Render(shown.data());
    }
    void TearDown() override {
        LCD_SetFont(FONT_DEFAULT);
        LCD_SetFontColor(0xFFFF);
    }

    // The frame and the text now; the window, repainted where the frame
    // buffer says it changed, must show what a full render shows.
    Shot take() {
        DisplayRect fb;
        if (DISPLAY_TakeDirty(fb)) DISPLAY_RenderArea(shown.data(), DISPLAY_ImageArea(fb));
        Bytes full(shown.size());
        DISPLAY_Render(full.data());
        EXPECT_EQ(shown, full) << "the window's partial repaint differs";
        const uint8_t* p = DISPLAY_FrameBuffer();
        return {Bytes(p, p + DISPLAY_FB_WIDTH * DISPLAY_FB_HEIGHT * 3), DISPLAY_Text()};
    }

    // Every font's whole character set (and codes past it, which print glyph
    // 0) laid over what the previous font left, in both colours, then cells
    // cut off at every edge of the screen.
    std::vector<Shot> characters(Printer print) {
        std::vector<Shot> shots;
        int offset = 0;
        for (int font : FONTS) {
            // The tiny font's cells sit on the two-unit grid too.
            const int step = font_def(font).zoom < 2 ? 2 : font_def(font).zoom;
            const int across = LCD_WIDTH / step, down = LCD_HEIGHT / step;
            int k = 0;
            for (uint32_t c = 0; c <= 205; c++, k++) {
                const int x = (k % across) * step + offset, y = (k / across % down) * step + offset;
                print(font, x, y, c, c % 7 == 3 ? 0 : 0xFFFF);
                if (k % (across * down) == across * down - 1) shots.push_back(take());
            }
            shots.push_back(take());
            offset++;  // odd places: the small fonts round down, the large one does not
        }
        constexpr int EDGES[][2] = {{-1, -1}, {-2, 3}, {-3, -4}, {5, -1},  {63, 0},  {64, 23}, {65, 25},
                                    {0, 24},  {0, 25}, {33, 25}, {65, 10}, {66, 26}, {-36, 0}, {-2, -2}};
        for (int font : FONTS) {
            for (const auto& e : EDGES) print(font, e[0], e[1], 'W', 0xFFFF);
            shots.push_back(take());
            for (const auto& e : EDGES) print(font, e[0] + 1, e[1], 0x80, 0);
            shots.push_back(take());
        }
        return shots;
    }

    // Text-grid fills in every font over a lit screen, cut off at the edges.
    std::vector<Shot> fills(void (*fill)(int font, int x, int y, int w, int h)) {
        std::vector<Shot> shots;
        constexpr int RECTS[][4] = {{3, 3, 7, 5},   {0, 0, 1, 1},    {-2, -2, 5, 5}, {60, 20, 10, 10},
                                    {10, 12, 0, 4}, {31, 1, 13, 23}, {64, 0, 2, 26}, {0, 0, 66, 26}};
        for (int font : FONTS) {
            for (int y = 0; y < LCD_HEIGHT; y += 2)
                for (int x = 0; x < LCD_WIDTH; x += 2)
                    print_by_rows(FONT_DEFAULT, x, y, 0x80 + (x + y) % 20, 0xFFFF);
            take();
            for (const auto& r : RECTS) {
                fill(font, r[0], r[1], r[2], r[3]);
                shots.push_back(take());
            }
        }
        return shots;
    }

    Bytes shown = Bytes(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
};

void expect_same(const std::vector<Shot>& rows, const std::vector<Shot>& pixels) {
    ASSERT_EQ(rows.size(), pixels.size());
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_TRUE(rows[i].fb == pixels[i].fb) << "frame buffer differs at step " << i;
        EXPECT_EQ(rows[i].text, pixels[i].text) << "screen text differs at step " << i;
    }
}

TEST_F(TextRows, EveryGlyphOfEveryFontAsPixelByPixel) {
    const auto rows = characters(print_by_rows);
    SetUp();
    const auto pixels = characters(print_per_pixel);
    expect_same(rows, pixels);
    // Not vacuous: every screenful shows a good many glyph pixels.
    for (const Shot& shot : rows) {
        size_t lit = 0;
        for (size_t i = 0; i < shot.fb.size(); i += 3) lit += shot.fb[i] == 255;
        EXPECT_GT(lit, 2000u);
    }
}

TEST_F(TextRows, TextGridFillsAsPixelByPixel) {
    const auto rows = fills(fill_by_rows);
    SetUp();
    const auto pixels = fills(fill_per_pixel);
    expect_same(rows, pixels);
    EXPECT_NE(rows.front().fb, rows.back().fb);  // the fills cleared something
}

// Canvas fills draw a row of canvas pixels per call; the canvas they leave,
// and the cursor the pixel calls that follow continue from, are those of
// single pixels.
struct CanvasRun {
    int x, y, w;
    unsigned color;
};
// clang-format off
constexpr CanvasRun CANVAS_RUNS[] = {
    {0, 0, 72, 1},   {5, 3, 10, 1},  {-4, 10, 9, 1}, {66, 11, 20, 1}, {10, -1, 5, 1}, {10, 72, 5, 1},
    {3, 20, 0, 1},   {3, 21, -5, 1}, {0, 30, 12, 0}, {71, 40, 1, 1},  {60, 50, 9, 1}, {20, 71, 52, 1},
    {-90, 60, 3, 1}, {100, 61, 4, 1},
};
// clang-format on

void draw_runs(bool spans) {
    LCD_CreateMappedWindow(1, 10, 2, 0, 0);
    LCD_SetMappedWindow(1);
    LCD_DrawMappedStart(0, 12, 63, 30, DRAW_NWSE);
    for (const CanvasRun& r : CANVAS_RUNS) {
        if (spans)
            LCD_DrawMappedSpan(r.x, r.y, r.w, r.color);
        else
            for (int i = 0; i < r.w; i++) LCD_DrawMappedPixelXY(r.x + i, r.y, r.color);
        for (int i = 0; i < 5; i++) LCD_DrawMappedPixel(1);  // from where the run left the cursor
    }
    LCD_SetMappedWindow(0);
}

TEST_F(TextRows, CanvasSpansAsPixelByPixel) {
    draw_runs(true);
    const Shot spans = take();
    SetUp();
    draw_runs(false);
    const Shot pixels = take();
    EXPECT_TRUE(spans.fb == pixels.fb);
    EXPECT_EQ(spans.text, pixels.text);
}

TEST_F(TextRows, CanvasRectanglesAsPixelByPixel) {
    static constexpr int RECTS[][4] = {
        {0, 0, 72, 72}, {4, 6, 10, 3}, {-3, 60, 20, 20}, {50, -5, 30, 9}, {8, 8, 1, 1}};
    const auto draw = [this](bool spans) {
        std::vector<Shot> shots;
        LCD_CreateMappedWindow(1, 30, 4, 0, 0);
        for (const auto& r : RECTS) {
            LCD_SetMappedWindow(1);
            if (spans) {
                LCD_FillRect(r[0], r[1], r[2], r[3], 1);
                LCD_DrawRect(r[0] + 2, r[1] + 2, r[2], r[3], 1);
            } else {
                for (int y = r[1]; y < r[1] + r[3]; y++)
                    for (int x = r[0]; x < r[0] + r[2]; x++) LCD_DrawMappedPixelXY(x, y, 1);
                const int x0 = r[0] + 2, y0 = r[1] + 2;
                for (int x = x0; x < x0 + r[2]; x++) {
                    LCD_DrawMappedPixelXY(x, y0, 1);
                    LCD_DrawMappedPixelXY(x, y0 + r[3] - 1, 1);
                }
                for (int y = y0; y < y0 + r[3]; y++) {
                    LCD_DrawMappedPixelXY(x0, y, 1);
                    LCD_DrawMappedPixelXY(x0 + r[2] - 1, y, 1);
                }
            }
            LCD_SetMappedWindow(0);
            shots.push_back(take());
        }
        return shots;
    };
    const auto spans = draw(true);
    SetUp();
    const auto pixels = draw(false);
    expect_same(spans, pixels);
}

}  // namespace
