// Bars and scrollbars as the running firmware shows them: in character
// cells, so they are seen in the window and read as '#' in the screen text.
#include "tests/pages/screen_runner.h"
#include "tests/support/screen_cells.h"

namespace screens {
namespace {

using txtest::GraphicCells;
using CellGraphics = ScreenTest;

// A main-page bar of channel 1 (2 x 9 units at (20, 10)), rising with the
// channel from the bottom of its box.
TEST_F(CellGraphics, MainPageBarFollowsItsChannel) {
    write("models/model1.ini", std::string(kPlainModel) + "[gui-66x26]\nBargraph=20,10,Ch1\n");
    const RunResult r = run_ok(
        "wait 4000\n" + std::string(kScreen) + "input AIL 10000\n" + kScreen + "input AIL -10000\n" + kScreen,
        3);
    // Centred: 4.5 of 9 cells, the half one shown as lit too.
    EXPECT_EQ(GraphicCells(r.screens[0], 20, 14, 2, 5), 10) << r.screens[0];
    EXPECT_EQ(GraphicCells(r.screens[0], 20, 10, 2, 4), 0) << r.screens[0];
    EXPECT_EQ(GraphicCells(r.screens[1], 20, 10, 2, 9), 18) << r.screens[1];
    EXPECT_EQ(GraphicCells(r.screens[2], 20, 10, 2, 9), 0) << r.screens[2];
    for (const std::string& s : r.screens) {
        EXPECT_EQ(GraphicCells(s, 18, 10, 2, 9), 0);  // nothing beside the box
        EXPECT_EQ(GraphicCells(s, 22, 10, 2, 9), 0);
    }
}

// Lists longer than the screen show their scrollbar in the last column.
TEST_F(CellGraphics, LongListsShowTheirScrollbar) {
    // Standard mode: the model menu has 16 entries, 12 shown.
    write("models/model1.ini", "name=Std\nmixermode=Standard\n[radio]\nprotocol=None\nnum_channels=8\n");
    const RunResult r = run_ok(std::string(kStart) + "press Enter\n" + kScreen + downs(15) + kScreen +
                                   "press Exit\n" + "press Up\n" + kScreen,
                               3);
    EXPECT_TRUE(shows(r.screens[0], "Model menu"));
    EXPECT_EQ(GraphicCells(r.screens[0], 65, 2, 1, 24), 24) << r.screens[0];
    EXPECT_EQ(GraphicCells(r.screens[1], 65, 2, 1, 24), 24) << r.screens[1];
    EXPECT_EQ(GraphicCells(r.screens[0], 0, 2, 65, 24), 0);  // only the bar is graphics
    // The main menu's four entries fit: no scrollbar.
    EXPECT_TRUE(shows(r.screens[2], "Main menu"));
    EXPECT_EQ(GraphicCells(r.screens[2], 65, 2, 1, 24), 0) << r.screens[2];
}

}  // namespace
}  // namespace screens
