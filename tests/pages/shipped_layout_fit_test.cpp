// The layouts that ship with the program (the default one and those of the
// ready models) on this display, as the main page lays them out: every
// element on the screen, none over another or over the model name, and a
// quick page that names one of the pages. Runs on a copy of the shipped
// directory.
#include <string>
#include <vector>

#include "config/model_config.h"
#include "config/model_file.h"
#include "config/model_layout.h"
#include "config/tx_settings.h"
#include "core/records.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "pages/main_layout.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/config/config_fixture.h"
#include "tests/support/clean_firmware.h"

namespace {

// The page names the quick pages are read by, from this floor's page table.
constexpr LayoutPages kPageNames = {PAGE_GetNumPages, PAGE_GetName};

class Shipped : public ShippedRoot {
protected:
    void SetUp() override {
        ShippedRoot::SetUp();
        LAYOUT_SetPages(&kPageNames);
        txtest::ResetFirmware();
        CONFIG_InitTx();
        CONFIG_InitModel();
        CONFIG_LoadTx();  // the shipped hardware.ini: all four modules
    }
    void TearDown() override {
        CONFIG_InitModel();
        CONFIG_InitTx();
        LAYOUT_SetPages(nullptr);
        ShippedRoot::TearDown();
    }
};

// Where an element shows on this display: toggles are one 2 x 2 icon, and the
// model icon is a canvas of custom characters painted at three times its size.
struct Area {
    int x, y, w, h;
};
Area shown_area(const LayoutElement& e) {
    uint16_t w, h;
    GetElementSize(e.type, &w, &h);
    if (e.type == ELEM_TOGGLE) w = h = 2;
    if (e.type == ELEM_MODELICO) w *= 3, h *= 3;
    return {static_cast<int>(e.x), static_cast<int>(e.y), w, h};
}
bool overlap(const Area& a, const Area& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(Shipped, EveryShippedLayoutFitsTheScreenWithoutOverlaps) {
    const char* const layouts[] = {"layout/default.ini", "models/model1.ini", "models/model2.ini",
                                   "models/model3.ini"};
    for (const char* path : layouts) {
        CONFIG_ReadModel(1);
        ASSERT_EQ(CONFIG_ReadLayout(path), 1) << path;
        // The model name, up to 22 characters, heads the screen.
        std::vector<Area> areas = {{0, 0, 44, 2}};
        for (const LayoutElement& e : Model.layout.elem) {
            if (e.x == 0 && e.y == 0) break;
            const Area a = shown_area(e);
            const std::string where = std::string(path) + ": element " + std::to_string(areas.size());
            EXPECT_LE(a.x + a.w, 66) << where;
            EXPECT_LE(a.y + a.h, 26) << where;
            for (const Area& other : areas) {
                EXPECT_FALSE(overlap(a, other)) << where;
            }
            // A box, toggle or bar whose name the reader did not know shows nothing.
            if (e.type == ELEM_SMALLBOX || e.type == ELEM_BIGBOX || e.type == ELEM_TOGGLE ||
                e.type == ELEM_BAR) {
                EXPECT_NE(e.src, 0) << where;
            }
            areas.push_back(a);
        }
        EXPECT_GE(areas.size(), 9u) << path;
        EXPECT_NE(Model.layout.quickpage[0], 0) << path;
    }
}

}  // namespace
