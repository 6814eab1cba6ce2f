// Labels, buttons, text selectors, images and rectangles: their records and
// what they draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/crc.h"
#include "tests/gui/gui_fixture.h"

namespace {

class GuiWidgets : public GuiTest {};

// A width or height of zero means the text decides the size. A box or fill then has no area to
// draw and becomes LABEL_NO_BOX, while an underline is kept.
TEST_F(GuiWidgets, LabelSizedByItsTextDropsItsBoxStyle) {
    struct Case {
        uint16_t w, h;
        LabelType style, expect;
    } cases[] = {
        {0, 2, LABEL_BOX, LABEL_NO_BOX},
        {10, 0, LABEL_FILL, LABEL_NO_BOX},
        {0, 0, LABEL_UNDERLINE, LABEL_UNDERLINE},
        {10, 2, LABEL_BOX, LABEL_BOX},
    };
    for (const Case& c : cases) {
        GuiLabel l{};
        LabelDesc d{};
        d.style = c.style;
        GUI_CreateLabelBox(&l, 0, 0, c.w, c.h, &d, nullptr, nullptr, "x");
        EXPECT_EQ(l.desc.style, c.expect);
        // The label is local to this pass, so it is unlinked before its storage is reused.
        GUI_RemoveObj(&l);
    }
}

TEST_F(GuiWidgets, LabelFontZeroTakesTheThemeDefault) {
    GuiLabel l{};
    LabelDesc d{};
    GUI_CreateLabelBox(&l, 0, 0, 0, 0, &d, nullptr, nullptr, "x");
    // The label keeps its own copy of the description, and the default font is filled in there.
    EXPECT_EQ(l.desc.font, THEME_DEFAULT_FONT);
}

TEST_F(GuiWidgets, ZeroWidthLabelIsItsTextPlusOneMarker) {
    // A wider text before the label shows how much the label clears.
    LCD_PrintStringXY(0, 0, "XXXXXXXXXX");
    GuiLabel l{};
    LabelDesc d{};
    GUI_CreateLabelBox(&l, 0, 0, 0, 0, &d, nullptr, nullptr, "abc");
    // Refresh leaves the cells outside the label alone, so the X's that remain can be counted: ten
    // less three for the text and one for the marker is six.
    Refresh();
    EXPECT_EQ(Row(0), "abc XXXXXX");  // text and one marker cell cleared, no more
}

// The marker depends on both inputs: plain and boxed labels show it when selected, a filled label
// does not even then, and an inverted one shows it without being selected.
TEST_F(GuiWidgets, MarkerByStyleAndSelection) {
    struct Case {
        LabelType style;
        bool selected;
        const char* expect;
    } cases[] = {
        {LABEL_NO_BOX, false, "  text"},    {LABEL_NO_BOX, true, "  ^text"}, {LABEL_FILL, true, "  text"},
        {LABEL_INVERTED, false, "  ^text"}, {LABEL_BOX, true, "  ^text"},
    };
    for (const Case& c : cases) {
        // Wipes the row, so that a marker from the previous case cannot be taken for one of this
        // case.
        LCD_Clear(0);
        LabelDesc d{};
        d.style = c.style;
        GUI_DrawLabelHelper(4, 6, 20, 2, "text", &d, c.selected);
        EXPECT_EQ(Row(6), c.expect) << c.style << c.selected;
    }
}

const char* text_of(GuiObject*, const void* data) { return static_cast<const char*>(data); }

TEST_F(GuiWidgets, LabelDrawsItsCallbackTextAndStyleChangesMarkDirty) {
    GuiLabel l{};
    LabelDesc d{};
    GUI_CreateLabelBox(&l, 6, 8, 20, 2, &d, text_of, nullptr, "from cb");
    Draw();
    EXPECT_EQ(Row(8), "   from cb");
    LabelDesc same = l.desc;  // the font became the theme's at creation
    // Setting an equal description changes nothing and so does not mark the label; one differing
    // field, the font colour below, is enough to do so.
    GUI_SetLabelDesc(&l, &same);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&l));
    same.font_color = 1;
    GUI_SetLabelDesc(&l, &same);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&l));
}

// The button's box is only one unit each way, yet its text is drawn in full.
TEST_F(GuiWidgets, PlainButtonIsOneByOneInTheDefaultFont) {
    GuiButton b{};
    GUI_CreateButton(&b, 4, 4, BUTTON_KIND_TEXT, nullptr, nullptr, "Ok");
    EXPECT_EQ(b.box.width, 1);
    EXPECT_EQ(b.box.height, 1);
    EXPECT_EQ(GUI_ButtonWidth(0), 1);
    EXPECT_EQ(GUI_ButtonHeight(3), 0);
    EXPECT_TRUE(b.flags & OBJ_TRANSPARENT);
    EXPECT_TRUE(b.flags & OBJ_SELECTABLE);
    EXPECT_EQ(b.desc.font, THEME_DEFAULT_FONT);
    EXPECT_TRUE(GUI_IsButtonEnabled(&b));
    Draw();
    EXPECT_EQ(Row(4), "  Ok");
    // The button is enabled from the start, so this is no change and asks for no redraw.
    GUI_ButtonEnable(&b, true);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&b));
    GUI_ButtonEnable(&b, false);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&b));
}

// Direction 1 or -1 uses the small step and 2 or -2 the big one, and the result is held within min
// and max. From 7 with a step of 5 the result is 10, a multiple of the step, and not 12.
TEST_F(GuiWidgets, TextSelectHelperSteps) {
    struct Case {
        int32_t value, min, max;
        int dir;
        uint32_t step, big;
        int32_t expect;
        bool changed;
    } cases[] = {
        {5, 0, 10, 1, 1, 5, 6, true},
        {5, 0, 10, 2, 1, 5, 10, true},
        {10, 0, 10, 1, 1, 5, 10, false},
        {7, 0, 60, 1, 5, 10, 10, true},
        {0, 0, 10, -1, 1, 5, 0, false},
        {3, 0, 10, -2, 1, 5, 0, true},
        {-5, -10, 10, -1, 1, 5, -6, true},
        {5, 0, 10, 0, 1, 5, 5, false},
        {INT32_MAX - 1, 0, INT32_MAX, 2, 1, 100, INT32_MAX, true},  // no wrap past the top
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if the helper leaves
        // the flag unwritten.
        bool changed = !c.changed;
        EXPECT_EQ(GUI_TextSelectHelper(c.value, c.min, c.max, c.dir, c.step, c.big, &changed), c.expect)
            << c.value << " " << c.dir;
        EXPECT_EQ(changed, c.changed);
    }
    // The flag is optional: a null pointer is accepted.
    EXPECT_EQ(GUI_TextSelectHelper(5, 0, 10, 1, 1, 5, nullptr), 6);
}

struct Sel {
    int value = 0;
    std::string dirs;
    int selects = 0;
    char buf[8];
};
// Logs each step with its sign, as in "-1 1 2 ", and skips the calls with dir 0 that only want the
// text. The value itself stays 0, so just the directions matter.
const char* sel_value(GuiObject*, int dir, void* data) {
    auto* s = static_cast<Sel*>(data);
    if (dir) s->dirs += std::to_string(dir) + " ";
    snprintf(s->buf, sizeof s->buf, "%d", s->value);
    return s->buf;
}
void sel_select(GuiObject*, void* data) { static_cast<Sel*>(data)->selects++; }

TEST_F(GuiWidgets, TextSelectTouchStates) {
    GuiTextSelect ts{};
    Sel s;
    LabelDesc d{};
    GUI_CreateTextSelectPlate(&ts, 10, 4, 10, 2, &d, sel_select, sel_value, &s);
    // Having a select callback gives the selector the bracket style, although the description
    // asked for none.
    EXPECT_EQ(ts.desc.style, LABEL_BRACKET);
    // The box covers x 10 to 19 and y 4 to 5: left and right are its first and last columns, below
    // is the first row outside it.
    const GuiPoint left{10, 5}, right{19, 4}, mid{14, 4}, below{10, 6};
    // Press then release on each part.
    GUI_TouchTextSelect(&ts, &left, 0);
    EXPECT_EQ(ts.state, TEXTSELECT_DEC);
    GUI_TouchTextSelect(&ts, nullptr, -1);
    GUI_TouchTextSelect(&ts, &right, 0);
    GUI_TouchTextSelect(&ts, nullptr, -1);
    GUI_TouchTextSelect(&ts, &mid, 0);
    GUI_TouchTextSelect(&ts, nullptr, -1);
    EXPECT_EQ(s.dirs, "-1 1 ");
    EXPECT_EQ(s.selects, 1);
    // A repeat moves at once and the release adds nothing.
    GUI_TouchTextSelect(&ts, &right, 0);
    GUI_TouchTextSelect(&ts, &right, 1);
    GUI_TouchTextSelect(&ts, &right, 1);
    EXPECT_EQ(GUI_TouchTextSelect(&ts, nullptr, -1), 1);
    EXPECT_EQ(s.dirs, "-1 1 2 2 ");
    EXPECT_EQ(ts.state, TEXTSELECT_IDLE);
    // Off the box's rows nothing steps; a release with nothing pending is not handled.
    GUI_TouchTextSelect(&ts, &below, 0);
    EXPECT_EQ(GUI_TouchTextSelect(&ts, nullptr, -1), 1);  // pressing enabled: it activated
    EXPECT_EQ(s.selects, 2);
    EXPECT_EQ(GUI_TouchTextSelect(&ts, nullptr, -1), 0);
    // Without a select callback the middle does nothing.
    GUI_TextSelectEnablePress(&ts, false);
    // Switching pressing off also changes the style from bracket to centred.
    EXPECT_EQ(ts.desc.style, LABEL_CENTER);
    EXPECT_EQ(GUI_TouchTextSelect(&ts, &mid, 0), 0);
}

// A button press is turned into a touch on the matching side: Right increases and Left decreases.
// Up has no side and is reported as not handled.
TEST_F(GuiWidgets, TextSelectPressMapsButtonsToColumns) {
    GuiTextSelect ts{};
    Sel s;
    GUI_CreateTextSelectPlate(&ts, 10, 4, 10, 2, nullptr, nullptr, sel_value, &s);
    GUI_PressTextSelect(&ts, BUT_RIGHT, 0);
    EXPECT_EQ(ts.state, TEXTSELECT_INC);
    GUI_TouchTextSelect(&ts, nullptr, -1);
    GUI_PressTextSelect(&ts, BUT_LEFT, 0);
    EXPECT_EQ(ts.state, TEXTSELECT_DEC);
    GUI_TouchTextSelect(&ts, nullptr, -1);
    EXPECT_EQ(GUI_PressTextSelect(&ts, BUT_UP, 0), 0);
    EXPECT_EQ(s.dirs, "1 -1 ");
}

// There is no select callback and stepping is switched off, so neither kind of use is enabled. The
// selector then shows the label marker inside its box instead of marks beside it.
TEST_F(GuiWidgets, SelectorWithoutAnyEnableBitDrawsAsASelectedLabel) {
    GuiTextSelect ts{};
    Sel s;
    GUI_CreateTextSelectPlate(&ts, 10, 4, 10, 2, nullptr, nullptr, sel_value, &s);
    GUI_TextSelectEnable(&ts, false);
    GUI_SetSelected(&ts);
    Draw();
    EXPECT_EQ(At(8, 4, 3), " ^0");
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&ts));
}

// ---- rectangles --------------------------------------------------------------

int rect_calls;
void rect_cb(GuiObject*, const void*) { rect_calls++; }

TEST_F(GuiWidgets, RectClearsItsBoxAndCallsBack) {
    LCD_PrintStringXY(0, 10, "XXXXXXXXXX");
    GuiRect r{};
    LabelDesc d{};
    d.style = LABEL_BOX;
    // The counter is a global, so it starts from zero here whatever ran before.
    rect_calls = 0;
    GUI_CreateRectCB(&r, 4, 10, 8, 2, &d, rect_cb, nullptr);
    EXPECT_FALSE(GUI_IsSelectable(&r));
    Refresh();
    // x = 4 with a width of 8 covers cells 2 to 5, so four of the ten X's are cleared.
    EXPECT_EQ(Row(10), "XX    XXXX");
    EXPECT_EQ(rect_calls, 1);
}

// ---- images ------------------------------------------------------------------

class GuiImages : public GuiTest {
protected:
    std::string dir;
    void SetUp() override {
        GuiTest::SetUp();
        // mkdtemp writes the final name into this array, so it has to be writable. The name is
        // copied into dir before the array goes out of scope.
        char tmpl[] = "/tmp/gui_image_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // rmdir only removes an empty directory, so the files go first. Removing one that a test
        // never made just fails, but an image under a new name has to be added here.
        std::remove((dir + "/a.pbm").c_str());
        std::remove((dir + "/small.pbm").c_str());
        rmdir(dir.c_str());
        GuiTest::TearDown();
    }
    // A w x h PBM whose pixels are all clear (lit on this display).
    std::string pbm(const char* name, int w, int h) {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fprintf(f, "P4\n%d %d\n", w, h);
        // Each row of a binary PBM is padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2
        // bytes, so 10 x 6 needs 12.
        for (int i = 0; i < (w + 7) / 8 * h; i++) std::fputc(0, f);
        std::fclose(f);
        return path;
    }
};

TEST_F(GuiImages, ImageBoxBecomesTheCanvasPixelBox) {
    const std::string path = pbm("a.pbm", 24, 18);
    GuiImage img{};
    // The box passed in does not decide the size; it is replaced by the 24 x 18 pixels of the
    // file.
    GUI_CreateImageOffset(&img, 0, 0, 2, 1, 0, 0, path.c_str(), nullptr, nullptr);
    EXPECT_EQ(img.box.x, 0);
    EXPECT_EQ(img.box.width, 24);
    EXPECT_EQ(img.box.height, 18);
    EXPECT_FALSE(GUI_IsSelectable(&img));
    // The checksum covers the path text, not the contents of the file.
    EXPECT_EQ(img.crc, Crc(path.c_str(), path.size()));
    Draw();
    EXPECT_TRUE(CanvasLit(0, 0));
    EXPECT_TRUE(CanvasLit(23, 17));
    EXPECT_FALSE(CanvasLit(24, 0));
    EXPECT_EQ(Cell(0, 0), U'#');
}

TEST_F(GuiImages, SelectedImageIsFramed) {
    const std::string path = pbm("a.pbm", 8, 8);
    GuiImage img{};
    // The empty callback is there only to make the image selectable.
    GUI_CreateImageOffset(
        &img, 0, 0, 2, 1, 0, 0, path.c_str(), [](GuiObject*, int8_t, const void*) {}, nullptr);
    // Moved away from the corner, because a frame one pixel outside a box at 0, 0 would fall off
    // the canvas. The image now covers 4 to 11, so the frame lies at 3 and 12.
    img.box = {4, 4, 8, 8};
    GUI_SetSelected(&img);
    Draw();
    EXPECT_TRUE(CanvasLit(3, 3));  // the frame, one pixel out
    EXPECT_TRUE(CanvasLit(12, 12));
    EXPECT_FALSE(CanvasLit(2, 2));
}

TEST_F(GuiImages, ChangingToTheSameImageDoesNotRedraw) {
    const std::string path = pbm("a.pbm", 8, 8);
    GuiImage img{};
    GUI_CreateImageOffset(&img, 0, 0, 2, 1, 0, 0, path.c_str(), nullptr, nullptr);
    Draw();
    GUI_ChangeImage(&img, img.file, 0, 0);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&img));
    // Same file, but another horizontal offset shows another part of it, so this does need a
    // redraw.
    GUI_ChangeImage(&img, img.file, 2, 0);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&img));
    EXPECT_EQ(img.x_off, 2);
}

TEST_F(GuiImages, ReplacingTakesTheNewImagesSize) {
    const std::string big = pbm("a.pbm", 24, 18);
    const std::string small = pbm("small.pbm", 10, 6);
    GuiImage img{};
    GUI_CreateImageOffset(&img, 0, 0, 2, 1, 0, 0, big.c_str(), nullptr, nullptr);
    Draw();
    // This pixel lies in the large image but outside the small one. It must be lit first, or
    // finding it dark later would prove nothing.
    ASSERT_TRUE(CanvasLit(20, 15));
    GUI_ReplaceImage(&img, small.c_str(), 0, 0);
    EXPECT_EQ(img.box.width, 10);
    EXPECT_EQ(img.box.height, 6);
    // Checked before the refresh: the replacement itself clears the area, as the new, smaller box
    // no longer reaches it.
    EXPECT_FALSE(CanvasLit(20, 15));  // the strip it no longer covers is cleared
    Refresh();
    // The last pixel of the 10 x 6 image is at 9, 5; the column after it stays dark.
    EXPECT_TRUE(CanvasLit(9, 5));
    EXPECT_FALSE(CanvasLit(10, 5));
}

}  // namespace
