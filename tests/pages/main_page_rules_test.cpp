// The main page's element rules on their own: the battery text and when a
// new reading shows, element sizes, places and lookup, and where new
// elements go.
#include <gtest/gtest.h>

#include <cstring>

#include "core/records.h"
#include "pages/main_layout.h"
#include "pages/main_page.h"
#include "tests/pages/layout_element.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {
namespace {

class MainPageRules : public txtest::CleanFirmware {};

TEST_F(MainPageRules, BatteryTextAndWhenANewReadingIsShown) {
    char buf[12];
    EXPECT_STREQ(MAINPAGE_BatteryText(buf, sizeof(buf), 1000), "-.--V");
    EXPECT_STREQ(MAINPAGE_BatteryText(buf, sizeof(buf), 10600), "10.60V");
    EXPECT_STREQ(MAINPAGE_BatteryText(buf, sizeof(buf), 9055), " 9.05V");
    EXPECT_TRUE(MAINPAGE_BatteryChanged(10600, 10590));   // 10 mV drop
    EXPECT_FALSE(MAINPAGE_BatteryChanged(10600, 10610));  // a single step up
    EXPECT_TRUE(MAINPAGE_BatteryChanged(10600, 10620));
    EXPECT_FALSE(MAINPAGE_BatteryChanged(10600, 10605));
}

TEST_F(MainPageRules, ElementSizesPlacesAndLookup) {
    memset(&Model, 0, sizeof(Model));
    Model.layout.elem[0] = Elem(ELEM_BIGBOX, 1, 1, 1);
    Model.layout.elem[1] = Elem(ELEM_HTRIM, 2, 2, 1);
    Model.layout.elem[2] = Elem(ELEM_SMALLBOX, 3, 3, 1);
    Model.layout.elem[3] = Elem(ELEM_MODELICO, 62, 24, 0);
    EXPECT_EQ(MAINPAGE_ElementCount(), 4);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_SMALLBOX, 0), 0);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_SMALLBOX, 1), 2);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_VTRIM, 0), 1);
    EXPECT_EQ(MAINPAGE_FindNextElem(ELEM_BAR, 0), -1);
    uint16_t x, y, w, h;
    ASSERT_TRUE(GetWidgetLoc(&Model.layout.elem[1], &x, &y, &w, &h));
    EXPECT_EQ(w, 22);
    EXPECT_EQ(h, 2);
    // The model icon is clipped to the screen.
    ASSERT_TRUE(GetWidgetLoc(&Model.layout.elem[3], &x, &y, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_FALSE(GetWidgetLoc(&Model.layout.elem[4], &x, &y, &w, &h));  // the end marker
    LayoutElement bad = Elem(9, 5, 5, 0);
    EXPECT_FALSE(GetWidgetLoc(&bad, &x, &y, &w, &h));

    // New elements take the first free slot, centred.
    EXPECT_EQ(create_element(ELEM_VTRIM), 4);
    EXPECT_EQ(Model.layout.elem[4].x, 32u);
    EXPECT_EQ(Model.layout.elem[4].y, 9u);
    for (int i = 5; i < NUM_ELEMS; i++) EXPECT_EQ(create_element(ELEM_BATTERY), i);
    EXPECT_EQ(create_element(ELEM_BATTERY), -1);
}

}  // namespace
}  // namespace pagetest
