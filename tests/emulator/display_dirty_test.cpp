// The window repaints only what changed: the frame buffer's dirty rectangle
// and the partial render must give exactly the image a full repaint gives.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/common/display.h"
#include "gui/lcd.h"
#include "tests/support/clean_display.h"

namespace {
using Image = std::vector<uint8_t>;

class DisplayDirty : public ::testing::Test {
protected:
    void SetUp() override {
        txtest::ResetDisplay();
        LCD_Clear(0);
        DisplayRect r;
        DISPLAY_TakeDirty(r);
        DISPLAY_Render(shown.data());
    }
    // What the window does on an update: render the dirty area only; true
    // if any pixel shown changed (`last` then bounds them).
    bool repaint() {
        DisplayRect fb;
        if (!DISPLAY_TakeDirty(fb)) return false;
        last = DISPLAY_RenderArea(shown.data(), DISPLAY_ImageArea(fb));
        return !last.empty();
    }
    Image full() const {
        Image img(shown.size());
        DISPLAY_Render(img.data());
        return img;
    }
    Image shown = Image(DISPLAY_IMAGE_WIDTH * DISPLAY_IMAGE_HEIGHT * 3);
    DisplayRect last;
};

TEST_F(DisplayDirty, DrawingWhatIsThereAlreadyIsNoChange) {
    LCD_PrintStringXY(4, 4, "Volts");
    ASSERT_TRUE(repaint());
    LCD_PrintStringXY(4, 4, "Volts");
    EXPECT_FALSE(repaint());
    LCD_Clear(0);  // clears what the text had lit...
    ASSERT_TRUE(repaint());
    LCD_Clear(0);  // ...and then there is nothing left to clear
    EXPECT_FALSE(repaint());
    DisplayRect fb;
    EXPECT_FALSE(DISPLAY_TakeDirty(fb));  // nothing written since
}

TEST_F(DisplayDirty, TheStreamMarksEveryRowItWrites) {
    // Eight pixels into a 3 x 2 stream: the cursor runs past the bottom row.
    LCD_DrawStart(10, 20, 12, 21, DRAW_NWSE);
    for (int i = 0; i < 8; i++) LCD_DrawPixel(1);
    LCD_DrawStop();
    DisplayRect fb;
    ASSERT_TRUE(DISPLAY_TakeDirty(fb));
    EXPECT_EQ(fb.x0, 10);
    EXPECT_EQ(fb.x1, 12);
    EXPECT_EQ(fb.y0, 20);
    EXPECT_EQ(fb.y1, 22);
}

TEST_F(DisplayDirty, TheDirtyAreaBoundsTheChangeTightly) {
    // One lit pixel on odd buffer coordinates changes one image pixel.
    LCD_DrawStart(101, 51, 101, 51, DRAW_NWSE);
    LCD_DrawPixel(1);
    LCD_DrawStop();
    ASSERT_TRUE(repaint());
    EXPECT_EQ(last.x0, 50);
    EXPECT_EQ(last.x1, 50);
    EXPECT_EQ(last.y0, 25);
    EXPECT_EQ(last.y1, 25);
}

TEST_F(DisplayDirty, PartialRepaintsEqualAFullRender) {
    // Text, a custom character at several sizes, the canvas, a clear: each
    // step repainted only where it changed.
    const auto steps = {
        +[] { LCD_PrintStringXY(0, 0, "The quick brown fox"); },
        +[] {
            LCD_SetFont(FONT_LARGE);
            LCD_PrintStringXY(9, 7, "42.5");
            LCD_SetFont(FONT_DEFAULT);
        },
        +[] { LCD_PrintStringXY(0, 0, "The slow  brown fox"); },
        +[] {
            LCD_CreateMappedWindow(1, 40, 10, 0, 0);
            LCD_SetMappedWindow(1);
            LCD_DrawMappedStart(0, 0, 71, 71, DRAW_NWSE);
            for (int i = 0; i < 72 * 72; i++) LCD_DrawMappedPixel(i % 7 == 0);
            LCD_SetMappedWindow(0);
        },
        +[] { LCD_DrawCustomChar(64, 24, 5, 2); },  // cut off at the corner
        +[] { LCD_PrintStringXY(20, 20, "edge"); },
        +[] { LCD_Clear(0); },
    };
    int n = 0;
    for (auto step : steps) {
        step();
        repaint();
        ASSERT_EQ(shown, full()) << "after step " << n;
        n++;
    }
}
}  // namespace
