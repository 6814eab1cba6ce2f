// The rules the main page config screen steps by, on their own: which pages
// a quick page may name in each mixer mode, and how an element's source
// steps for each kind of element.
#include <gtest/gtest.h>

#include <cstring>

#include "core/records.h"
#include "pages/main_layout.h"
#include "pages/main_layout_editor.h"
#include "pages/pages.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {
namespace {

class LayoutEditorRules : public txtest::CleanFirmware {};

TEST_F(LayoutEditorRules, QuickPageStepsByMixerMode) {
    memset(&Model, 0, sizeof(Model));
    Model.mixer_mode = MIXER_ADVANCED;
    EXPECT_EQ(MAINPAGE_StepQuickPage(1, 1), PAGEID_MIXER);
    EXPECT_EQ(MAINPAGE_StepQuickPage(PAGEID_EXTERNAL_OSD, 1), PAGEID_EXTERNAL_OSD);  // 29 is never one
    EXPECT_EQ(MAINPAGE_StepQuickPage(0, 0), PAGEID_MENU);
    EXPECT_EQ(MAINPAGE_StepQuickPage(200, 0), PAGEID_MENU);
    Model.mixer_mode = MIXER_STANDARD;
    EXPECT_EQ(MAINPAGE_StepQuickPage(1, 1), PAGEID_REVERSE);
    EXPECT_EQ(MAINPAGE_StepQuickPage(PAGEID_SWITCHASSIGN, 1), PAGEID_MODEL);
}

TEST_F(LayoutEditorRules, SourceSteppingByElementKind) {
    memset(&Model, 0, sizeof(Model));
    LayoutElement bar{};
    bar.type = ELEM_BAR;
    bar.src = 26;
    EXPECT_FALSE(MAINPAGE_StepElementSource(&bar, 1));
    EXPECT_EQ(bar.src, 26u);
    LayoutElement trim{};
    trim.type = ELEM_HTRIM;
    trim.src = 0;
    EXPECT_TRUE(MAINPAGE_StepElementSource(&trim, -1));  // below None: Delete
    EXPECT_EQ(trim.src, 255u);
    EXPECT_FALSE(MAINPAGE_StepElementSource(&trim, 1));  // and back, without a step
    EXPECT_EQ(trim.src, 0u);
    LayoutElement toggle{};
    toggle.type = ELEM_TOGGLE;
    toggle.src = 8;
    MAINPAGE_StepElementSource(&toggle, 1);
    EXPECT_EQ(toggle.src, 9u);  // RUD DR, at its first position
    MAINPAGE_StepElementSource(&toggle, 1);
    EXPECT_EQ(toggle.src, 11u);  // ELE DR
    LayoutElement battery{};
    battery.type = ELEM_BATTERY;
    MAINPAGE_StepElementSource(&battery, 1);
    EXPECT_EQ(battery.src, 0u);
    char buf[32];
    EXPECT_STREQ(MAINPAGE_ElementSourceName(buf, sizeof(buf), battery), "None");
}

}  // namespace
}  // namespace pagetest
