// The main pages of the shipped models and of the default layout: every
// element's text fits the screen.
#include "tests/pages/screen_runner.h"
#include "tests/support/screen_cells.h"

namespace screens {
namespace {

using ShippedLayouts = ScreenTest;

// The battery read-out ("%2d.%02dV", 12 units) ends on the last column, its
// "V" shown.
TEST_F(ShippedLayouts, TheBatteryReadOutKeepsItsUnit) {
    struct Case {
        const char* tx;  // which model starts
        bool own_model;  // the fixture's model without a layout: the default one
    } cases[] = {{"current_model=1\n", true},
                 {"current_model=1\n", false},
                 {"current_model=2\n", false},
                 {"current_model=3\n", false}};
    for (const Case& c : cases) {
        if (!c.own_model) {
            fs::remove(files / "models/model1.ini");
            fs::copy_file(fs::path(TX_SOURCE_DIR) / "filesystem/vevid12a-DOR/models/model1.ini",
                          files / "models/model1.ini");
        }
        write("tx.ini", c.tx);
        const RunResult r = run_ok("wait 4500\n" + std::string(kScreen), 1);
        const std::u32string top = txtest::CellLine(r.screens[0], 0);
        ASSERT_EQ(top.size(), 66u) << c.tx;
        EXPECT_EQ(top[64], U'V') << c.tx << r.screens[0];
        EXPECT_EQ(top[58], U'.') << c.tx << r.screens[0];
    }
}

}  // namespace
}  // namespace screens
