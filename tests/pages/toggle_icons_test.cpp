// The toggle icons of the main page: the text of icon n shows the glyph
// loaded for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emulator/common/display.h"
#include "gui/lcd.h"
#include "pages/main_layout.h"
#include "pages/page_memory.h"
#include "tests/pages/shipped_copy.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {
namespace {

class ToggleIcons : public txtest::CleanFirmware {};

// The icon loaded for toggle icon n and the character its text shows are the
// same glyph; numbers without an icon give no text at all.
TEST_F(ToggleIcons, TheTextOfIconNShowsTheGlyphLoadedForIt) {
    FileSystemCopy files;
    fs::current_path(files.dir());
    DISPLAY_Init();
    _lcd_init();
    LCD_Clear(0);
    TGLICO_Init();
    TGLICO_LoadFonts();
    const int count = get_toggle_icon_count();
    ASSERT_GT(count, 1);
    auto cell = [](int x) {
        std::vector<uint8_t> px;
        const uint8_t* fb = DISPLAY_FrameBuffer();
        for (int row = 0; row < 2 * LCD_UNIT_H; row++)
            for (int col = 0; col < 2 * LCD_UNIT_W; col++)
                for (int c = 0; c < 3; c++)
                    px.push_back(fb[(row * DISPLAY_FB_WIDTH + x * LCD_UNIT_W + col) * 3 + c]);
        return px;
    };
    for (int icon : {0, 1, count - 1}) {
        LCD_Clear(0);
        LCD_SetFont(FONT_DEFAULT);
        LCD_PrintStringXY(0, 0, TGLICO_font_cb(nullptr, PAGE_IntData(icon)));
        LCD_DrawCustomChar(4, 0, static_cast<unsigned>(icon) + 4, 2);  // the glyph LCD_LoadFont(icon) defined
        EXPECT_EQ(cell(0), cell(4)) << "icon " << icon;
    }
    // Two different icons really are different glyphs.
    LCD_Clear(0);
    LCD_PrintStringXY(0, 0, TGLICO_font_cb(nullptr, PAGE_IntData(0)));
    LCD_PrintStringXY(4, 0, TGLICO_font_cb(nullptr, PAGE_IntData(1)));
    EXPECT_NE(cell(0), cell(4));
    EXPECT_STREQ(TGLICO_font_cb(nullptr, PAGE_IntData(count)), "");
    EXPECT_STREQ(TGLICO_font_cb(nullptr, PAGE_IntData(-1)), "");
}

}  // namespace
}  // namespace pagetest
