// A row drawn in one call (LCD_DrawRow, LCD_DrawSpan) writes what the pixel
// stream writes over the same row, clipped the same way, and leaves the
// stream's cursor alone.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "emulator/common/display.h"
#include "gui/lcd.h"
#include "tests/support/clean_display.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One row to draw. Bit 0 of bits is the leftmost pixel, at x, and bit i is the pixel at x + i. The
// span test uses the same cases but ignores bits.
struct RowCase {
    const char* what;
    unsigned x, y, w;
    uint64_t bits;
    unsigned color;
};

// The edge cases follow from a frame buffer of 792 x 468: a row of 40 from x = 770 keeps 22
// pixels, and y = 467 is the last row.
constexpr RowCase ROWS[] = {
    {"a glyph row", 24, 36, 36, 0x0F00F0F0Full, 1},
    {"all 64 bits", 100, 200, 64, 0xA5C3FFFF0000F00Dull, 0xFFFF},
    {"colour 0 draws background", 30, 10, 36, ~0ull, 0},
    {"cut off at the right", 770, 5, 40, 0xFFFF00FF00FFull, 1},
    {"past the right edge", 792, 7, 12, ~0ull, 1},
    {"the last row", 10, 467, 20, 0x55555ull, 1},
    {"below the frame buffer", 10, 468, 20, ~0ull, 1},
    {"nothing", 40, 40, 0, ~0ull, 1},
    {"wider than a row takes", 300, 300, 100, 0xF0F0F0F0F0F0F0F0ull, 1},
    {"across cells", 5, 17, 30, 0x3FFFFFFFull, 1},
};

class DisplayRows : public ::testing::TestWithParam<RowCase> {
protected:
    // Also called in the middle of a test, to give the second drawing the same start as the first.
    // The lit pixels let a row that skips its background pixels be told apart from one that writes
    // them.
    void SetUp() override {
        txtest::ResetDisplay();
        LCD_Clear(0);
        // Something to overwrite: every other pixel of the row lit.
        for (int x = 0; x < DISPLAY_FB_WIDTH; x += 2) LCD_DrawPixelXY(x, GetParam().y, 1);
        DisplayRect r;
        // Takes the rectangle left by the preparation, so the next one taken covers only the row
        // under test.
        DISPLAY_TakeDirty(r);
        DISPLAY_Render(shown.data());
    }
    struct Result {
        Bytes fb;
        std::string text;
    };
    Result result() {
        const uint8_t* p = DISPLAY_FrameBuffer();
        // Copies the bytes, because the second pass draws into the same frame buffer.
        return {Bytes(p, p + DISPLAY_FB_WIDTH * DISPLAY_FB_HEIGHT * 3), DISPLAY_Text()};
    }
    Bytes shown = Bytes(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
};

TEST_P(DisplayRows, RowAsTheStreamWritesIt) {
    const RowCase& c = GetParam();
    // A row takes at most LCD_ROW_BITS pixels, so the stream is cut to the same count; this also
    // bounds the shift in the loop below.
    const unsigned n = c.w < LCD_ROW_BITS ? c.w : LCD_ROW_BITS;
    LCD_DrawStart(c.x, c.y, c.x + n - 1, c.y, DRAW_NWSE);
    LCD_DrawRow(c.x, c.y, c.w, c.bits, c.color);
    LCD_DrawStop();
    // The window, repainted where the frame buffer says, shows the change.
    DisplayRect fb;
    if (DISPLAY_TakeDirty(fb)) DISPLAY_RenderArea(shown.data(), DISPLAY_ImageArea(fb));
    Bytes full(shown.size());
    DISPLAY_Render(full.data());
    EXPECT_EQ(shown, full);
    const Result rows = result();

    SetUp();
    LCD_DrawStart(c.x, c.y, c.x + n - 1, c.y, DRAW_NWSE);
    // Colour 0 writes background even where the bit is set.
    for (unsigned i = 0; i < n; i++) LCD_DrawPixel(c.color && (c.bits >> i & 1));
    LCD_DrawStop();
    const Result pixels = result();
    EXPECT_TRUE(rows.fb == pixels.fb);
    EXPECT_EQ(rows.text, pixels.text);
}

// Unlike a row, a span has no bit pattern to limit it, so all w pixels are compared, 100 in the
// widest case.
TEST_P(DisplayRows, SpanAsTheStreamWritesIt) {
    const RowCase& c = GetParam();
    LCD_DrawStart(c.x, c.y, c.x + c.w - 1, c.y, DRAW_NWSE);
    LCD_DrawSpan(c.x, c.y, c.w, c.color);
    LCD_DrawStop();
    const Result span = result();
    SetUp();
    LCD_DrawStart(c.x, c.y, c.x + c.w - 1, c.y, DRAW_NWSE);
    for (unsigned i = 0; i < c.w; i++) LCD_DrawPixel(c.color);
    LCD_DrawStop();
    const Result pixels = result();
    EXPECT_TRUE(span.fb == pixels.fb);
    EXPECT_EQ(span.text, pixels.text);
}

// Test names may not contain blanks, so "a glyph row" becomes "aglyphrow". The names must stay
// distinct after this.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayRows, ::testing::ValuesIn(ROWS), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; p++)
        if (isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

TEST(DisplayRowsCursor, RowsLeaveTheStreamsCursorAlone) {
    txtest::ResetDisplay();
    LCD_Clear(0);
    // Two pixels of a 3 x 2 stream, a row elsewhere, then the stream goes on.
    LCD_DrawStart(10, 20, 12, 21, DRAW_NWSE);
    LCD_DrawPixel(1);
    LCD_DrawPixel(0);
    LCD_DrawRow(100, 100, 8, 0xFF, 1);
    LCD_DrawSpan(200, 100, 8, 1);
    LCD_DrawPixel(1);
    LCD_DrawPixel(1);
    LCD_DrawStop();
    const uint8_t* fb = DISPLAY_FrameBuffer();
    // The red byte is enough: it is 255 in a lit pixel and 0 in the blue background.
    const auto lit = [fb](int x, int y) { return fb[(y * DISPLAY_FB_WIDTH + x) * 3] == 255; };
    // The stream's third and fourth pixels must land at (12, 20) and (10, 21), as if nothing had
    // been drawn between.
    EXPECT_TRUE(lit(10, 20) && !lit(11, 20) && lit(12, 20) && lit(10, 21));
    EXPECT_TRUE(lit(100, 100) && lit(107, 100) && !lit(108, 100) && lit(207, 100));
}

}  // namespace
