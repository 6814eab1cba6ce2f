// Bar graphs (bars and trim tracks) and XY graphs against their inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/gui/gui_fixture.h"

namespace {

// Draws bar graphs, trim tracks and XY graphs with chosen inputs and compares the result with
// expected cells or pixels. The bar tests set the value that the callback hands out, draw a single
// object directly and read the screen back as text or as lit pixels. The XY tests turn on one
// colour at a time, so that the canvas shows one element, and compare it with a set of points
// built by small helpers. The callbacks are plain functions, so their inputs and the values they
// record live in variables shared by the tests.
int32_t bar_value;
int reads;
int32_t value_cb(void*) {
    reads++;
    return bar_value;
}

class GuiBarGraphTest : public GuiTest {
protected:
    GuiBarGraph bar{};
    // Creates, draws and removes the bar in one go, so the same object can be used again for the
    // next case. The clear beforehand keeps the previous case's characters out of the result: ten
    // cells for the 20 units of width.
    std::string track(uint8_t dir, int32_t value) {
        bar_value = value;
        LCD_Clear(0);
        GUI_CreateBarGraph(&bar, 10, 20, 20, 2, -100, 100, dir, value_cb, nullptr);
        GUI_DrawObject(&bar);
        GUI_RemoveObj(&bar);
        return At(10, 20, 10);
    }
    // The upright counterpart of track: the box is one cell wide and 16 units high, read from top
    // to bottom as eight cells.
    std::string column(int32_t value) {
        bar_value = value;
        LCD_Clear(0);
        GUI_CreateBarGraph(&bar, 0, 4, 2, 16, -100, 100, TRIM_VERTICAL, value_cb, nullptr);
        GUI_DrawObject(&bar);
        GUI_RemoveObj(&bar);
        std::string s;
        for (int y = 4; y < 20; y += 2) s += At(0, y, 1);
        return s;
    }
};

// '{' and '^' are the track's ends, '|' its dots, '`' the centre marker.
TEST_F(GuiBarGraphTest, HorizontalTrimMarksTheValue) {
    // The marker's shape follows the sign of the value: '<' above zero, '>' below it, '`' at zero.
    // The inverted track mirrors the position, so cell i becomes 9 - i: 50 moves from cell 7 to
    // cell 2, and 0 from cell 5 to cell 4. That is why the middle '+' is hidden at zero on the
    // normal track but still visible on the inverted one.
    struct Case {
        uint8_t dir;
        int32_t value;
        const char* expect;
    } cases[] = {
        {TRIM_HORIZONTAL, 0, "{||||`|||^"},       {TRIM_HORIZONTAL, 100, "{||||+|||<"},
        {TRIM_HORIZONTAL, -100, ">||||+|||^"},    {TRIM_HORIZONTAL, 5000, "{||||+|||<"},  // clamped to max
        {TRIM_HORIZONTAL, 50, "{||||+|<|^"},      {TRIM_INVHORIZONTAL, 0, "{|||`+|||^"},
        {TRIM_INVHORIZONTAL, 100, "<||||+|||^"},  {TRIM_INVHORIZONTAL, 50, "{|<||+|||^"},
        {TRIM_INVHORIZONTAL, -100, "{||||+|||>"},
    };
    for (const Case& c : cases) EXPECT_EQ(track(c.dir, c.value), c.expect) << int(c.dir) << " " << c.value;
}

TEST_F(GuiBarGraphTest, VerticalTrimMarksTheValue) {
    // Top to bottom: '`' and '_' the ends, '+' the middle, '^' the centre marker.
    EXPECT_EQ(column(0), "`||^+||_");
    // Larger values sit higher: 100 takes the top cell, 50 the third from the top and -100 the
    // bottom one. Here '>' stands for values above zero and '<' for those below.
    EXPECT_EQ(column(100), ">|||+||_");
    EXPECT_EQ(column(50), "`|>|+||_");
    EXPECT_EQ(column(-100), "`|||+||<");
}

// Bars are drawn in character cells (no rectangle shows outside a canvas):
// lit cells are graphics, '#' in the screen text, the rest of the box blank.
TEST_F(GuiBarGraphTest, BarsAreLitCellsInsideTheirBox) {
    // Values are clamped to -10000..10000, so 20000 fills the box and -30000 leaves it empty. Zero
    // is half way: 4 of the 8 rows for a vertical bar, 6 of the 12 columns for a horizontal one.
    struct Case {
        uint8_t dir;
        int32_t value;
        int lit_rows, lit_cols;  // of the 12 x 8 box at (2, 4): from the bottom / from the left
    } cases[] = {
        {BAR_VERTICAL, 20000, 8, 12},   {BAR_VERTICAL, 0, 4, 12},  {BAR_VERTICAL, -10000, 0, 0},
        {BAR_HORIZONTAL, 20000, 8, 12}, {BAR_HORIZONTAL, 0, 8, 6}, {BAR_HORIZONTAL, -10000, 0, 0},
        {BAR_VERTICAL, -30000, 0, 0},
    };
    for (const Case& c : cases) {
        // The expected cells are the same with and without the transparent flag.
        for (uint32_t transparent : {0u, BAR_TRANSPARENT}) {
            Display.flags = transparent;
            LCD_Clear(0);
            // Text laid under and around the box shows two things at once: the unlit part of the
            // box is blanked, and nothing outside it is touched.
            for (int y = 2; y < 14; y += 2) LCD_PrintStringXY(0, y, "XXXXXXXXXX");
            reads = 0;
            bar_value = c.value;
            GUI_CreateBarGraph(&bar, 2, 4, 12, 8, -10000, 10000, c.dir, value_cb, nullptr);
            GUI_DrawObject(&bar);
            GUI_RemoveObj(&bar);
            // The value callback is asked once per draw.
            EXPECT_EQ(reads, 1);
            for (int y = 2; y < 14; y++) {
                const std::u32string line = Line(y);
                for (int x = 0; x < 20; x++) {
                    const bool inside = x >= 2 && x < 14 && y >= 4 && y < 12;
                    // The box ends at y = 4 + 8 = 12 and bars rise from there: 4 lit rows are y 8
                    // to 11.
                    const bool lit = inside && y >= 12 - c.lit_rows && x < 2 + c.lit_cols;
                    // Outside the box an 'X' shows only at even x and y, because each character of
                    // the text takes a two-unit cell.
                    const char32_t want = lit                          ? U'#'
                                          : inside                     ? U' '
                                          : (x % 2 == 0 && y % 2 == 0) ? U'X'
                                                                       : U' ';
                    EXPECT_EQ(line[x], want) << int(c.dir) << " " << c.value << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GuiBarGraphTest, ABarEndsPartWayThroughACell) {
    // A quarter of a 2 x 2 box rising: 9 of its 36 pixel rows, in the bottom cells.
    bar_value = -5000;
    // -5000 is a quarter of the way from -10000 to 10000. The box covers rows 5 and 6, and a
    // quarter of its height does not reach up into row 5.
    GUI_CreateBarGraph(&bar, 3, 5, 2, 2, -10000, 10000, BAR_VERTICAL, value_cb, nullptr);
    GUI_DrawObject(&bar);
    EXPECT_EQ(Line(5).substr(3, 2), U"  ");
    EXPECT_EQ(Line(6).substr(3, 2), U"##");
    // A cell is 12 pixels wide and 18 high, so this is the top left pixel of the box's lower row.
    const int px = 3 * 12, py = 6 * 18;
    EXPECT_EQ(LitIn(px, py + 9, 24, 9), 24 * 9);  // the lowest 9 rows
    EXPECT_EQ(LitIn(px, py, 24, 9), 0);
    // Across: 3 of a 1-unit box's 12 pixel columns.
    GUI_RemoveObj(&bar);
    bar_value = -5000;
    GUI_CreateBarGraph(&bar, 7, 9, 1, 1, -10000, 10000, BAR_HORIZONTAL, value_cb, nullptr);
    GUI_DrawObject(&bar);
    EXPECT_EQ(LitIn(7 * 12, 9 * 18, 3, 18), 3 * 18);
    EXPECT_EQ(LitIn(7 * 12 + 3, 9 * 18, 9, 18), 0);
}

TEST_F(GuiBarGraphTest, EmptyRangeDrawsOnlyTheOutline) {
    LCD_PrintStringXY(10, 20, "XXXXXXXXXX");
    // A range of 50 to 50 has no width to place a value in. The text under the box must come
    // through unchanged, with no ends, dots or marker over it.
    GUI_CreateBarGraph(&bar, 10, 20, 20, 2, 50, 50, TRIM_HORIZONTAL, value_cb, nullptr);
    GUI_DrawObject(&bar);
    EXPECT_EQ(At(10, 20, 10), "XXXXXXXXXX");
}

// ---- XY graphs ---------------------------------------------------------------

struct Curve {
    int points = 0;
    int16_t px[4], py[4];
};
Curve curve;
int16_t identity(int16_t x, void*) { return x; }
// Hands out the points by index; returning 0 at the first index past the last point ends the list.
int point_cb(int16_t* x, int16_t* y, uint8_t pos, void*) {
    if (pos >= curve.points) return 0;
    *x = curve.px[pos];
    *y = curve.py[pos];
    return 1;
}

class GuiXYGraphTest : public GuiTest {
protected:
    GuiXYGraph g{};
    void SetUp() override {
        GuiTest::SetUp();
        curve = Curve{};
        // With all colours zero, a test that sets one of them sees just that element in the
        // result.
        Display.xygraph = {};
    }
    // A 6 x 4-unit graph at the top left: 72 x 72 canvas pixels.
    Points plot(int16_t min_x, int16_t max_x, uint16_t grid, bool with_curve) {
        // The same spacing is used for both grid directions, and y always runs from -100 to 100.
        // The box is given in units but kept in pixels: 6 * 12 and 4 * 18 are both 72.
        GUI_CreateXYGraph(&g, 0, 0, 6, 4, min_x, -100, max_x, 100, grid, grid,
                          with_curve ? identity : nullptr, point_cb, nullptr, nullptr);
        EXPECT_EQ(g.box.width, 72);
        EXPECT_EQ(g.box.height, 72);
        Draw();
        return ShowCanvas();
    }
    static Points vline(int x) {
        Points p;
        for (int y = 0; y < 72; y++) p.insert({x, y});
        return p;
    }
    static Points hline(int y) {
        Points p;
        for (int x = 0; x < 72; x++) p.insert({x, y});
        return p;
    }
    static Points join(Points a, const Points& b) {
        a.insert(b.begin(), b.end());
        return a;
    }
};

TEST_F(GuiXYGraphTest, AxesCrossAtZero) {
    Display.xygraph.axis_color = 1;
    // Zero lands on (0 + 100 + 1) * 72 / 201 = 36 across, and on 72 - 36 = 36 from the top.
    EXPECT_EQ(plot(-100, 100, 0, false), join(vline(36), hline(36)));
}

TEST_F(GuiXYGraphTest, NoVerticalAxisWhenXStartsAtZero) {
    Display.xygraph.axis_color = 1;
    // Zero is then the left edge of the graph, where no axis is drawn; the horizontal one stays,
    // since y still passes through zero.
    EXPECT_EQ(plot(0, 100, 0, false), hline(36));
}

TEST_F(GuiXYGraphTest, GridSkipsTheZeroLine) {
    Display.xygraph.grid_color = 1;
    // x = -50 and 50 (not 0): (x + 100 + 1) * 72 / 201; y likewise from the bottom.
    const Points want = join(join(vline(18), vline(54)), join(hline(72 - 54), hline(72 - 18)));
    EXPECT_EQ(plot(-100, 100, 50, false), want);
}

TEST_F(GuiXYGraphTest, CurveRunsCornerToCorner) {
    Display.xygraph.fg_color = 1;
    const Points p = plot(-100, 100, 0, true);
    EXPECT_TRUE(p.count({0, 71}));
    // The right end is at row 1, not 0, which is one reason the diagonal check below allows a
    // small deviation.
    EXPECT_TRUE(p.count({71, 1}));
    EXPECT_TRUE(p.count({36, 35}) || p.count({36, 36}));
    for (const auto& [x, y] : p) EXPECT_LE(std::abs(x + y - 71), 2) << x << "," << y;  // on the diagonal
    for (int x = 0; x < 72; x++) {
        bool column = false;
        for (int y = 0; y < 72; y++) column |= p.count({x, y}) > 0;
        EXPECT_TRUE(column) << x;  // joined up, no gaps
    }
}

TEST_F(GuiXYGraphTest, PointsAreSquaresClippedToTheBox) {
    Display.xygraph.point_color = 1;
    curve.points = 2;
    curve.px[0] = 0, curve.py[0] = 0;
    curve.px[1] = -100, curve.py[1] = -100;
    const Points p = plot(-100, 100, 0, false);
    Points want;
    // A point is a 5 x 5 square around its centre, here (36, 36).
    for (int x = 34; x <= 38; x++)
        for (int y = 34; y <= 38; y++) want.insert({x, y});
    // (-100, -100) maps to x 0 and y 72, just below the box. Of its square, x -2 to 2 and y 70 to
    // 74, only 3 x 2 pixels are inside.
    for (int x = 0; x <= 2; x++)
        for (int y = 70; y <= 71; y++) want.insert({x, y});
    EXPECT_EQ(p, want);
}

TEST_F(GuiXYGraphTest, OutlineOnlyWhenItDiffersFromTheBackground) {
    Display.xygraph.outline_color = 1;
    Display.xygraph.bg_color = 1;
    EXPECT_TRUE(plot(-100, 100, 0, false).empty());
    // plot creates the same object again, so it has to leave the list first.
    GUI_RemoveObj(&g);
    Display.xygraph.bg_color = 0;
    const Points p = plot(-100, 100, 0, false);
    EXPECT_TRUE(p.count({0, 0}));
    EXPECT_TRUE(p.count({71, 71}));
    // The outline is one pixel thick.
    EXPECT_FALSE(p.count({1, 1}));
}

TEST_F(GuiXYGraphTest, InvertedRangeDrawsNothing) {
    // The curve and axis colours are on, so anything drawn for the reversed x range would show.
    Display.xygraph.fg_color = 1;
    Display.xygraph.axis_color = 1;
    GUI_CreateXYGraph(&g, 0, 0, 6, 4, 100, -100, -100, 100, 0, 0, identity, nullptr, nullptr, nullptr);
    Draw();
    EXPECT_TRUE(ShowCanvas().empty());
}

int touched_x, touched_y;
int touch_cb(int16_t x, int16_t y, void*) {
    touched_x = x;
    touched_y = y;
    return 1;
}

TEST_F(GuiXYGraphTest, TouchTurnsThePointIntoValues) {
    GUI_CreateXYGraph(&g, 0, 0, 6, 4, -100, -100, 100, 100, 0, 0, identity, nullptr, touch_cb, nullptr);
    Draw();
    const GuiPoint p{36, 18};
    EXPECT_EQ(GUI_TouchXYGraph(&g, &p, 0), 1);
    // 36 * 201 / 72 is 100 in whole numbers, which gives x = 0. Pixel rows count down from the
    // top, so y is flipped first: 53 * 201 / 72 = 147, which gives 47.
    EXPECT_EQ(touched_x, -100 + 36 * 201 / 72);
    EXPECT_EQ(touched_y, -100 + (72 - 18 - 1) * 201 / 72);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&g));
}

}  // namespace
