// media/config.ini: label styles, widget colours, flags and metrics.
#include "config/display_config.h"

#include <cstring>

#include "config_fixture.h"

namespace {

// Drives the reader of media/config.ini through real files in a scratch directory and checks what
// it leaves in the global Display. A test hands load() the whole text of the file; load() writes
// it, runs CONFIG_ReadDisplay and passes back its result: 0 when the file is accepted, otherwise
// the number of the first refused line. Display outlives each test, so the cases rely on a read
// starting again from the defaults. Colours are compared in their stored RGB565 form.
class Theme : public ScratchRoot {
protected:
    int load(const std::string& text) {
        write_file("media/config.ini", text);
        return CONFIG_ReadDisplay();
    }
};

// Red keeps its top 5 bits, green 6 and blue 5: ff8000 gives 31 << 11 plus 32 << 5, which is
// 0xFC00. Text without hex digits yields black, and a number too long for the integer yields
// white.
TEST(ThemeColour, HexRgbToRgb565) {
    const struct {
        const char* text;
        uint16_t rgb565;
    } cases[] = {
        {"ff0000", 0xF800},   {"00ff00", 0x07E0},
        {"0000ff", 0x001F},   {"ffffff", 0xFFFF},
        {"000000", 0x0000},   {"0xff8000", 0xFC00},
        {"808080", 0x8410},   {"FFFF00", 0xFFE0},
        {"nonsense", 0x0000}, {"ffffffffffffffffffffff", 0xFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(get_color(c.text), c.rgb565) << c.text;
}

// A result of -1 still leaves a usable Display: label 0 has the default font in white, while the
// other labels stay zeroed.
TEST_F(Theme, AMissingFileLeavesTheDefaults) {
    EXPECT_EQ(CONFIG_ReadDisplay(), -1);
    EXPECT_EQ(Display.labels[0].font, THEME_DEFAULT_FONT);
    EXPECT_EQ(Display.labels[0].font_color, 0xFFFF);
    for (int i = 1; i < NUM_LABEL_DESCS; i++) {
        EXPECT_EQ(Display.labels[i].font, 0) << i;
        EXPECT_EQ(Display.labels[i].font_color, 0) << i;
    }
    EXPECT_EQ(Display.flags, 0u);
}

// The label name may follow "font" after a colon or an underscore, and section names and box types
// match in any case.
TEST_F(Theme, LabelSectionsByName) {
    EXPECT_EQ(load("[font:title]\nfont_color = ff0000\nbg_color = 00ff00\noutline_color = 0000ff\n"
                   "box_type = underline\nfont = whatever\n"
                   "[font_smallboxneg]\nbox_type = inverted\n"
                   "[FONT:BUTTON]\nbox_type = Fill\nbox_type = sparkly\n"),
              0);
    const LabelDesc& title = Display.labels[TITLE_FONT];
    EXPECT_EQ(title.font_color, 0xF800);
    EXPECT_EQ(title.fill_color, 0x07E0);
    EXPECT_EQ(title.outline_color, 0x001F);
    EXPECT_EQ(title.style, LABEL_UNDERLINE);
    EXPECT_EQ(title.font, 1);
    EXPECT_EQ(Display.labels[SMALLBOXNEG_FONT].style, LABEL_INVERTED);
    EXPECT_EQ(Display.labels[BUTTON_FONT].style, LABEL_FILL);  // an unknown box type changes nothing
}

TEST_F(Theme, EveryLabelNameHasItsSlot) {
    std::string text;
    for (int i = 0; i < NUM_LABEL_DESCS; i++)
        text +=
            std::string("[font:") + LABEL_DESC_NAMES[i] + "]\nfont_color = " + std::to_string(i + 1) + "\n";
    // The colours are written in decimal but read as hex, so the expected value goes through
    // get_color too: "10" is read as 0x10, whose blue part 16 becomes 2.
    EXPECT_EQ(load(text), 0);
    for (int i = 0; i < NUM_LABEL_DESCS; i++)
        EXPECT_EQ(Display.labels[i].font_color, get_color(std::to_string(i + 1).c_str())) << i;
}

TEST_F(Theme, AnUnknownLabelNameIsRefused) {
    EXPECT_EQ(
        load("[general]\nline_height = 2\n[font:titles]\nfont_color = ff0000\n[font]\nfont_color = 1\n"), 4);
    // Neither default colour, 0xFFFF or 0, equals 0xF800, so finding it would mean the refused key
    // had reached some slot.
    for (const auto& l : Display.labels) EXPECT_NE(l.font_color, 0xF800);
}

TEST_F(Theme, WidgetSections) {
    // Unlike an unknown label, an unknown key in [general] and a whole unknown section are passed
    // over, and the result stays 0.
    EXPECT_EQ(load("[general]\nbat_icon = 1\nheader_time = 1\nheader_height = 3\nheader_widget_height = 4\n"
                   "line_height = 300\nline_space = 1\nunknown = 3\n"
                   "[select]\nwidth = 2\ncolor = ffff00\n"
                   "[keyboard]\nfont = x\nbg_color = 010101\nfg_key1 = ff0000\nbg_key3 = 0000ff\n"
                   "[listbox]\nfont = x\nfg_select = 00ff00\n"
                   "[scrollbar]\nbg_color = ff0000\nfg_color = 00ff00\n"
                   "[xygraph]\naxis_color = ff0000\npoint_color = 0000ff\n"
                   "[bargraph]\nfg_color = 00ff00\noutline_color = ff0000\n"
                   "[trim]\ntransparent = 1\nfg_color_neg = 0000ff\n"
                   "[somethingelse]\nkey = 1\n"),
              0);
    EXPECT_EQ(Display.flags, SHOW_BAT_ICON | TRIM_TRANSPARENT);
    EXPECT_EQ(Display.header_height, 3);
    EXPECT_EQ(Display.header_widget_height, 4);
    EXPECT_EQ(Display.line_height, 44);  // truncated to 8 bits
    EXPECT_EQ(Display.line_space, 1);
    EXPECT_EQ(Display.select.width, 2);
    EXPECT_EQ(Display.select.color, 0xFFE0);
    EXPECT_EQ(Display.keyboard.font, 1);
    EXPECT_EQ(Display.keyboard.fg_key1, 0xF800);
    EXPECT_EQ(Display.keyboard.bg_key3, 0x001F);
    EXPECT_EQ(Display.listbox.font, 1);
    EXPECT_EQ(Display.listbox.fg_select, 0x07E0);
    EXPECT_EQ(Display.scrollbar.bg_color, 0xF800);
    EXPECT_EQ(Display.scrollbar.fg_color, 0x07E0);
    EXPECT_EQ(Display.xygraph.axis_color, 0xF800);
    EXPECT_EQ(Display.xygraph.point_color, 0x001F);
    // The single key fg_color of [bargraph] fills the positive, negative and zero colours
    // together, whereas fg_color_neg of [trim] leaves its neighbours at 0.
    EXPECT_EQ(Display.bargraph.fg_color_pos, 0x07E0);
    EXPECT_EQ(Display.bargraph.fg_color_neg, 0x07E0);
    EXPECT_EQ(Display.bargraph.fg_color_zero, 0x07E0);
    EXPECT_EQ(Display.bargraph.outline_color, 0xF800);
    EXPECT_EQ(Display.trim.fg_color_neg, 0x001F);
    EXPECT_EQ(Display.trim.fg_color_pos, 0);
}

TEST_F(Theme, TransparentFlagsSetAndClearTheirOwnBit) {
    // The same key name maps to a different bit in each section, so clearing it for the bar graph
    // must not disturb the trim bit set in between.
    load("[bargraph]\ntransparent = 1\n[trim]\ntransparent = 1\n[bargraph]\ntransparent = 0\n");
    EXPECT_EQ(Display.flags, TRIM_TRANSPARENT);
    load("[general]\nbat_icon = 1\nbat_icon = 0\n");
    EXPECT_EQ(Display.flags, 0u);
}

TEST_F(Theme, EachReadStartsFromTheDefaults) {
    load("[font:default]\nfont_color = ff0000\n[general]\nline_height = 5\n");
    EXPECT_EQ(Display.labels[0].font_color, 0xF800);
    // An empty file sets nothing itself, so the white label and the zero height can come only from
    // the reset at the start of the read.
    load("");
    EXPECT_EQ(Display.labels[0].font_color, 0xFFFF);
    EXPECT_EQ(Display.line_height, 0);
}

}  // namespace
