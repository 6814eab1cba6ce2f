// Canvas graphics, shown by closing canvas 1 at unit (0, 0): canvas pixel
// (x, y) becomes the 3 x 3 block at buffer pixel (3x, 3y).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/gui/display_fixture.h"

namespace {

// Tests draw on canvas 1, then call Shown(), which closes the canvas and reads its lit pixels back
// as a set of points. To draw again, a test must first reopen the canvas with
// LCD_SetMappedWindow(1). The exact sets expected after that hold only if the reopened canvas
// starts empty.
class CanvasTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // 18 x 12 units of 12 x 18 buffer pixels make 216 x 216, or 72 x 72 canvas pixels.
        LCD_CreateMappedWindow(1, 0, 0, 18, 12);
        LCD_SetMappedWindow(1);
    }
    static Points Shown() { return ShowCanvas(); }
};

}  // namespace

// A gap is as long as a dash: with 2, the row skips x = 0 and 1, lights 2 and 3, skips 4 and 5,
// and lights 6 and 7. The column skips y = 10 to 12 and lights 13 to 15.
TEST_F(CanvasTest, DashedLinesStartWithAGap) {
    LCD_DrawDashedHLine(0, 0, 8, 2, 1);
    LCD_DrawDashedVLine(0, 10, 6, 3, 1);
    LCD_DrawDashedHLine(0, 20, 4, 0, 1);  // no dash length: solid
    EXPECT_EQ(
        Shown(),
        (Points{
            {2, 0}, {3, 0}, {6, 0}, {7, 0}, {0, 13}, {0, 14}, {0, 15}, {0, 20}, {1, 20}, {2, 20}, {3, 20}}));
}

// The line from (4, 0) to (0, 2) pins the drawing direction: from the left end it passes through
// (1, 2) and (3, 1), while the same stepping from the right end would give (3, 0) and (1, 1).
TEST_F(CanvasTest, LinesInEveryDirectionIncludeBothEnds) {
    struct Case {
        int x0, y0, x1, y1;
        Points expect;
    } cases[] = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {5, 3, 5, 0, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},          // a tie counts as flat
        {4, 0, 0, 2, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},  // flat, drawn left to right
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},  // steep
    };
    for (const Case& c : cases) {
        LCD_SetMappedWindow(1);
        LCD_DrawLine(c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(Shown(), c.expect) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST_F(CanvasTest, RectanglesOutlinedAndFilled) {
    LCD_DrawRect(1, 1, 4, 3, 1);
    Points outline = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
    EXPECT_EQ(Shown(), outline);
    LCD_SetMappedWindow(1);
    LCD_FillRect(10, 10, 3, 2, 1);
    EXPECT_EQ(Shown(), (Points{{10, 10}, {11, 10}, {12, 10}, {10, 11}, {11, 11}, {12, 11}}));
}

TEST_F(CanvasTest, CirclesAreSymmetric) {
    LCD_DrawCircle(20, 20, 5, 1);
    const Points circle = Shown();
    EXPECT_TRUE(circle.count({20, 15}) && circle.count({20, 25}) && circle.count({15, 20}) &&
                circle.count({25, 20}));
    EXPECT_FALSE(circle.count({20, 20}));
    for (auto [x, y] : circle) {
        // Swapping x and y stays on the circle only because the centre lies on the diagonal.
        EXPECT_TRUE(circle.count({40 - x, y}) && circle.count({x, 40 - y}) && circle.count({y, x}))
            << x << "," << y;
        // Squared distances from 16 to 36 keep each pixel within one of the radius 5.
        const int d2 = (x - 20) * (x - 20) + (y - 20) * (y - 20);
        EXPECT_TRUE(d2 >= 16 && d2 <= 36) << x << "," << y;
    }
    LCD_SetMappedWindow(1);
    LCD_FillCircle(20, 20, 5, 1);
    const Points disc = Shown();
    for (auto p : circle) EXPECT_TRUE(disc.count(p));
    EXPECT_TRUE(disc.count({20, 20}) && disc.count({17, 22}));
    EXPECT_FALSE(disc.count({15, 15}));
}

TEST_F(CanvasTest, RoundRectanglesKeepTheirCornersOpen) {
    LCD_DrawRoundRect(0, 0, 20, 10, 3, 1);
    const Points outline = Shown();
    EXPECT_FALSE(outline.count({0, 0}));
    // With radius 3 on 20 columns the straight top edge runs from x = 3 to 19 - 3 = 16.
    EXPECT_TRUE(outline.count({3, 0}) && outline.count({16, 0}) && outline.count({0, 5}) &&
                outline.count({19, 5}));
    EXPECT_TRUE(outline.count({10, 9}));
    LCD_SetMappedWindow(1);
    LCD_FillRoundRect(0, 0, 20, 10, 3, 1);
    const Points filled = Shown();
    EXPECT_FALSE(filled.count({0, 0}));
    EXPECT_TRUE(filled.count({10, 5}) && filled.count({0, 5}) && filled.count({19, 5}) &&
                filled.count({10, 0}));
    for (auto p : outline) EXPECT_TRUE(filled.count(p)) << p.first << "," << p.second;
}

TEST_F(CanvasTest, TrianglesOutlinedAndFilled) {
    LCD_DrawTriangle(0, 0, 4, 0, 0, 4, 1);
    const Points outline = Shown();
    EXPECT_TRUE(outline.count({0, 0}) && outline.count({4, 0}) && outline.count({0, 4}) &&
                outline.count({2, 2}));
    EXPECT_FALSE(outline.count({1, 1}));
    LCD_SetMappedWindow(1);
    LCD_FillTriangle(0, 0, 4, 0, 0, 4, 1);
    const Points filled = Shown();
    EXPECT_EQ(filled.size(), 15u);  // 5 + 4 + 3 + 2 + 1
    for (auto p : outline) EXPECT_TRUE(filled.count(p));
    LCD_SetMappedWindow(1);
    LCD_FillTriangle(7, 30, 2, 30, 5, 30, 1);  // all on one row: a line from the smallest x to the largest
    EXPECT_EQ(Shown(), (Points{{2, 30}, {3, 30}, {4, 30}, {5, 30}, {6, 30}, {7, 30}}));
    LCD_SetMappedWindow(1);
    LCD_FillTriangle(10, 10, 10, 14, 14, 14, 1);  // flat bottom, corners in any order
    EXPECT_EQ(Shown().size(), 15u);
}

TEST_F(CanvasTest, RunLengthPixelsFollowTheCursor) {
    const uint8_t rle[] = {0x83, 0x02, 0x81};
    // Both corners belong to the window, so its rows are four wide: three lit pixels, two skipped
    // ones that carry the cursor past (3, 0) to (0, 1), then a lit one at (1, 1).
    LCD_DrawMappedStart(0, 0, 3, 1, DRAW_NWSE);
    LCD_DrawRLE(rle, 3, 1);
    EXPECT_EQ(Shown(), (Points{{0, 0}, {1, 0}, {2, 0}, {1, 1}}));
}

TEST_F(CanvasTest, DrawingStaysInsideTheCanvas) {
    LCD_DrawFastHLine(-5, 0, 100, 1);
    LCD_DrawLine(-10, -10, 80, 80, 1);
    LCD_FillCircle(70, 70, 10, 1);
    const Points p = Shown();
    EXPECT_TRUE(p.count({0, 0}) && p.count({71, 0}) && p.count({71, 71}));
    for (auto [x, y] : p) EXPECT_TRUE(x >= 0 && x < 72 && y >= 0 && y < 72);
    // Nothing spills past the canvas's 216 x 216 pixels.
    EXPECT_EQ(LitIn(216, 0, 24, 216), 0);
    EXPECT_EQ(LitIn(0, 216, 216, 18), 0);
}

// Coordinates are checked whole: 256 + 3 is off the canvas, not pixel 3.
TEST_F(CanvasTest, CoordinatesPastEightBitsDoNotWrapRound) {
    // Cut to eight bits, these would land on the canvas: 259 becomes 3, 262 becomes 6 and -249
    // becomes 7.
    LCD_DrawMappedPixelXY(256 + 3, 4, 1);
    LCD_DrawMappedPixelXY(5, 256 + 6, 1);
    LCD_DrawMappedPixelXY(-256 + 7, 8, 1);
    // Columns 250 to 269, and the window's 254 to 257, cross 256, so a wrapped column would light
    // pixels from x = 0 on.
    LCD_DrawFastHLine(250, 10, 20, 1);
    LCD_DrawMappedStart(254, 0, 257, 1, DRAW_NWSE);
    for (int i = 0; i < 8; i++) LCD_DrawMappedPixel(1);
    EXPECT_EQ(Shown(), Points{});
}

using TextGrid = DisplayTest;

TEST_F(TextGrid, FillRectWithoutCanvasBlanksTextCells) {
    LCD_PrintStringXY(0, 0, "ABCDEFGH");
    LCD_PrintStringXY(0, 2, "ABCDEFGH");
    // Default characters are two units wide, so this blanks C, D and E at units 4, 6 and 8. In
    // buffer pixels the area starts at 4 x 12 = 48 and is 72 x 36.
    LCD_FillRect(4, 0, 6, 2, 0);  // units 4..9 of the first row of characters
    EXPECT_EQ(Line(0).substr(0, 16), U"A B       F G H ");
    EXPECT_EQ(LitIn(48, 0, 72, 36), 0);
    EXPECT_GT(LitIn(48, 36, 72, 36), 0);
    EXPECT_EQ(Line(2).substr(0, 16), U"A B C D E F G H ");
}

TEST_F(TextGrid, GraphicsOnlyGoToAnOpenCanvas) {
    LCD_DrawLine(0, 0, 50, 50, 1);
    LCD_DrawRect(0, 0, 10, 10, 1);
    LCD_SetMappedWindow(0);  // none open: nothing to show
    EXPECT_EQ(LitIn(0, 0, DISPLAY_FB_WIDTH, DISPLAY_FB_HEIGHT), 0);
    EXPECT_EQ(Line(0), std::u32string(66, U' '));
}

TEST_F(TextGrid, UsbLogoIsCentredInTheLargeFont) {
    LCD_DrawUSBLogo(66, 26);
    EXPECT_EQ(LCD_GetFont(), FONT_LARGE);
    // "Volantrix" is 27 units wide: from x = 19, one character every 3 units.
    EXPECT_EQ(Line(12), std::u32string(19, U' ') + U"V  o  l  a  n  t  r  i  x  " + std::u32string(20, U' '));
    // Nine units on a 66-unit row leave 57, so the text starts at 28, rounded down. Row 15 is one
    // large character, three units, below row 12.
    EXPECT_EQ(Line(15), std::u32string(28, U' ') + U"U  S  B  " + std::u32string(29, U' '));
}
