// The transmitter configuration with its calibration and language list, the
// range test, About and USB, through the menus of the running firmware.
#include "tests/pages/screen_runner.h"

namespace screens {
namespace {

// Ends most runs here. tx.ini is written at power-off, so tests read the file after the run and
// not during it; the wait lets the last key press take effect first.
const std::string kPowerOff = "wait 200\npower off\n";
// Main menu rows.
const std::string kUsb = std::string(kStart) + "press Down\npress Down\npress Enter\nwait 300\n";
const std::string kAbout =
    std::string(kStart) + "press Down\npress Down\npress Down\npress Enter\nwait 300\n";
// Rows of the configuration page, as the selection walks them.
constexpr int LANGUAGE = 0, STICK_MODE = 1, STICKS = 2, BATT_ALARM = 6, DIMMER_TIME = 11;

// Starting state with values that are easy to tell from new ones. A calibration that is dropped
// must bring back exactly 4000, 100 and 2000, and the dimmer test starts from a timer of 20000 and
// a target of 5.
const char* const kTxIni =
    "mode=2\nbatt_alarm=9600\n[calibrate1]\n  max=4000\n  min=100\n  zero=2000\n"
    "[autodimmer]\ntimer=20000\ndimvalue=5\n";

using TxConfigScreen = ScreenTest;

// Follows two settings from key press to screen to file. The first capture shows the page before
// any change, the second shows it with both rows changed, and tx.ini must then agree with the
// second.
TEST_F(TxConfigScreen, StickModeAndBatteryAlarmReachTxIni) {
    // Down moves relative to the current row, so the second walk is the difference of the two row
    // numbers: 6 - 1 = 5 presses. One Right on the alarm row adds 10 mV, taking 9600 to 9610,
    // shown as 9.61V.
    const RunResult r = run_ok(tx_menu(0) + kScreen + downs(STICK_MODE) + "press Right\n" +
                                   downs(BATT_ALARM - STICK_MODE) + "press Right\n" + kScreen + kPowerOff,
                               2);
    for (const char* shown : {"Configure", "Generic settings", "Language", "Change", "Stick mode", "Mode 2",
                              "Calibrate", "Buzz settings", " 9.60V"})
        EXPECT_TRUE(shows(r.screens[0], shown)) << shown;
    EXPECT_TRUE(shows(r.screens[1], "Mode 3"));
    EXPECT_TRUE(shows(line_with(r.screens[1], "Batt alarm"), " 9.61V"));
    const std::string tx = read("tx.ini");
    EXPECT_EQ(ini_value(tx, "", "mode"), "3");
    EXPECT_EQ(ini_value(tx, "", "batt_alarm"), "9610");
}

TEST_F(TxConfigScreen, DimmerTimeOffLocksTheTarget) {
    write("tx.ini", kTxIni);
    const RunResult r =
        run_ok(tx_menu(0) + downs(DIMMER_TIME) + "press Left\npress Left\npress Left\npress Left\n" +
                   "press Down\npress Left\npress Left\n" + kScreen + kPowerOff,
               1);
    EXPECT_TRUE(shows(line_with(r.screens[0], "Dimmer time"), "Off"));
    EXPECT_TRUE(shows(line_with(r.screens[0], "Dimmer target"), "5"));
    const std::string tx = read("tx.ini");
    EXPECT_EQ(ini_value(tx, "autodimmer", "timer"), "0");
    EXPECT_EQ(ini_value(tx, "autodimmer", "dimvalue"), "5");
}

// ---- calibration --------------------------------------------------------------
using Calibration = ScreenTest;
const std::string kCalibrate = tx_menu(0) + downs(STICKS) + "press Enter\nwait 500\n";
// Sweeps the stick to both ends and then back to 0. The return to centre has to come last, because
// the position at the next Enter becomes the stored zero point.
const std::string kMoveSticks =
    "input AIL 9000\nwait 100\ninput AIL -9000\nwait 100\ninput AIL 0\nwait 100\n";

// The first Enter confirms the centred position and starts the sweep, the second ends the sweep,
// and the last key leaves the page. A calibration is kept once the second Enter has been pressed,
// whether Enter or Exit follows; leaving earlier puts the old values back.
TEST_F(Calibration, KeepsOrRestores) {
    const struct {
        const char* what;
        std::string keys;
        bool kept;
    } cases[] = {
        {"Exit before the extremes", "press Enter\nwait 200\n" + kMoveSticks + "press Exit\nwait 300\n",
         false},
        {"Exit at once", "press Exit\nwait 300\n", false},
        {"done, then Enter",
         "press Enter\nwait 200\n" + kMoveSticks + "press Enter\nwait 200\npress Enter\nwait 300\n", true},
        {"done, then Exit",
         "press Enter\nwait 200\n" + kMoveSticks + "press Enter\nwait 200\npress Exit\nwait 300\n", true},
    };
    for (const auto& c : cases) {
        // Written again for each case, so that values kept by one case cannot pass for the result
        // of the next.
        write("tx.ini", kTxIni);
        const RunResult r =
            run_ok(kCalibrate + "screen\n" + c.keys + "screen\n" + "press Down\n" + kPowerOff, 2);
        EXPECT_TRUE(shows(r.screens[0], "Center all")) << c.what;
        EXPECT_TRUE(shows(r.screens[1], "Configure")) << c.what;
        const std::string tx = read("tx.ini");
        if (c.kept) {
            EXPECT_EQ(ini_value(tx, "calibrate1", "zero"), "0") << c.what;  // centred when Enter was pressed
            // The new maximum depends on how the simulated input is scaled, so the test asks just
            // for a change from 4000.
            EXPECT_NE(ini_value(tx, "calibrate1", "max"), "4000") << c.what;
        } else {
            EXPECT_EQ(ini_value(tx, "calibrate1", "max"), "4000") << c.what;
            EXPECT_EQ(ini_value(tx, "calibrate1", "min"), "100") << c.what;
            EXPECT_EQ(ini_value(tx, "calibrate1", "zero"), "2000") << c.what;
        }
    }
}

// Cuts the power in the middle of a sweep, after a change of stick mode. The same save has to
// carry the new mode 3 and the old calibration, so the half-finished values must be put back
// before tx.ini is written.
TEST_F(Calibration, PowerOffRestoresThenSaves) {
    write("tx.ini", kTxIni);
    const RunResult r =
        run_ok(tx_menu(0) + downs(STICK_MODE) + "press Right\npress Down\npress Enter\nwait 500\n" +
                   "press Enter\nwait 200\n" + kMoveSticks + "screen\npower off\n",
               1);
    EXPECT_TRUE(shows(r.screens[0], "Move sticks and knobs"));
    const std::string tx = read("tx.ini");
    EXPECT_EQ(ini_value(tx, "", "mode"), "3");  // saved as at any power-off
    EXPECT_EQ(ini_value(tx, "calibrate1", "max"), "4000");
    EXPECT_EQ(ini_value(tx, "calibrate1", "zero"), "2000");
}

// ---- language -----------------------------------------------------------------
using LanguageList = ScreenTest;

// The first run picks the second entry and expects language 1 in tx.ini. The second run moves to
// the same entry but leaves with Exit, and expects 0.
TEST_F(LanguageList, ChooseOrLeave) {
    RunResult r =
        run_ok(tx_menu(0) + "press Enter\n" + kScreen + "press Down\npress Enter\n" + kScreen + kPowerOff, 2);
    EXPECT_TRUE(shows(r.screens[0], "Press ENT to change"));
    EXPECT_TRUE(shows(r.screens[0], "English"));
    EXPECT_EQ(ini_value(read("tx.ini"), "", "language"), "1");

    // Without this the second run would start with language 1 from the first, and the check for 0
    // would say nothing about Exit.
    fs::remove(files / "tx.ini");
    // Exit leaves the language; a stick-mode change gets tx.ini written.
    r = run_ok(tx_menu(0) + "press Enter\npress Down\npress Exit\n" + kScreen + "press Down\npress Right\n" +
                   kPowerOff,
               1);
    EXPECT_TRUE(shows(r.screens[0], "Configure"));
    const std::string tx = read("tx.ini");
    EXPECT_EQ(ini_value(tx, "", "mode"), "3");
    EXPECT_EQ(ini_value(tx, "", "language"), "0");
}

// ---- range test ---------------------------------------------------------------
using RangeTest = ScreenTest;

TEST_F(RangeTest, ReducedPowerNeverSaved) {
    write("models/model1.ini", devo_model());
    // Enter switches the test on, off and on again, with a capture after each press. The power
    // goes off while the output is reduced, so a save that took the live power would put 100uW in
    // the model file.
    const RunResult r = run_ok(tx_menu(3) + kScreen + "press Enter\n" + kScreen + "press Enter\n" + kScreen +
                                   "press Enter\n" + kScreen + "power off\n",
                               4);
    EXPECT_TRUE(shows(r.screens[0], "Range Test"));
    EXPECT_TRUE(shows(r.screens[0], "Press ENT to start test."));
    EXPECT_TRUE(shows(r.screens[1], "Power reduced to 100uW"));
    EXPECT_TRUE(shows(r.screens[1], "from 150mW"));
    EXPECT_TRUE(shows(r.screens[1], "Press ENT to stop test."));
    EXPECT_TRUE(shows(r.screens[2], "Press ENT to start test."));
    EXPECT_TRUE(shows(r.screens[3], "Power reduced to 100uW"));
    // Powered off during the test: the model keeps its own power.
    EXPECT_EQ(ini_value(read("models/model1.ini"), "radio", "tx_power"), "150mW");
}

TEST_F(RangeTest, NotPossibleWithoutAnAmplifier) {
    const RunResult r =
        run_ok(tx_menu(3) + kScreen + "press Enter\n" + kScreen + "press Exit\n" + kScreen, 3);
    EXPECT_TRUE(shows(r.screens[0], "No range test possible."));
    // Compares the whole screen, so Enter may change nothing at all when no test is possible; Exit
    // must still lead back to the menu.
    EXPECT_EQ(r.screens[1], r.screens[0]);
    EXPECT_TRUE(shows(r.screens[2], "Transmitter menu"));
}

// ---- About and USB ------------------------------------------------------------
using SystemScreens = ScreenTest;

TEST_F(SystemScreens, AboutShowsTheVersion) {
    const RunResult r = run_ok(kAbout + kScreen + "press Exit\n" + kScreen, 2);
    EXPECT_TRUE(shows(r.screens[0], "About Volantrix"));
    EXPECT_TRUE(shows(r.screens[0], "Volantrix FW version:"));
    // The build string, as far as the 66 cells of the line hold it.
    EXPECT_TRUE(shows(r.screens[0], "vevid12a-DOR-v5.0.0-2019-08-2")) << r.screens[0];
    EXPECT_TRUE(shows(r.screens[1], "Main menu"));
}

// Opening the page already turns the drive on, so the three captures read On, Off, On, and the run
// powers off with the drive on.
TEST_F(SystemScreens, UsbDriveOnUntilEnterAgain) {
    // While the drive is on the firmware waits for Enter; the model file is
    // read again afterwards, so a change the host made is taken.
    const RunResult r =
        run_ok(kUsb + kScreen + "press Enter\n" + kScreen + "press Enter\n" + kScreen + kPowerOff, 3);
    EXPECT_TRUE(shows(r.screens[0], "Press ENT to turn"));
    EXPECT_TRUE(shows(r.screens[0], "USB drive On"));
    EXPECT_TRUE(shows(r.screens[1], "USB drive Off"));
    EXPECT_TRUE(shows(r.screens[2], "USB drive On"));
}

}  // namespace
}  // namespace screens
