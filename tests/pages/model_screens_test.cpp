// The data-log, telemetry alarm, timer and trim screens through the model
// menu of the running firmware, and what the model file holds afterwards.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "tests/pages/screen_runner.h"

namespace screens {
namespace {

// Advanced-mode model menu rows.
constexpr int TIMERS = 2, TELEMETRY_CONFIG = 3, TRIMS = 4, DATALOG = 5;
// Changes reach the model file at power-off, so a script must end with this before its test reads
// the file. The wait lets the last key take effect.
const std::string kPowerOff = "wait 200\npower off\n";

// Counts whole lines: a match must end in a newline and start the text or follow a newline. So
// "source=Ch1" does not count "source=Ch16". A last line without a newline is not counted.
int count_lines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t p = text.find(line + "\n"); p != std::string::npos; p = text.find(line + "\n", p + 1))
        if (p == 0 || text[p - 1] == '\n') n++;
    return n;
}

using Bytes = std::vector<uint8_t>;
// Plain char may be signed, and 0xFF would then compare as -1; as uint8_t it is 255.
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---- data log ---------------------------------------------------------------
using DatalogScreen = ScreenTest;

// The three screens show the list before, after "All", and after one item is switched off again,
// so "All" and the single toggle are told apart. The file then has to agree with the last screen.
TEST_F(DatalogScreen, SelectAllThenOneItemOff) {
    // Select: Right to "All", Enter applies it; then Timer1 off.
    const RunResult r = run_ok(model_menu(DATALOG) + kScreen + downs(3) + "press Right\npress Enter\n" +
                                   kScreen + "press Down\npress Enter\n" + kScreen + kPowerOff,
                               3);
    EXPECT_TRUE(shows(r.screens[0], "131072 bytes left"));
    EXPECT_TRUE(shows(line_with(r.screens[0], "Timer1"), "Off"));
    EXPECT_TRUE(shows(line_with(r.screens[1], "Timer1"), "On"));
    EXPECT_TRUE(shows(line_with(r.screens[2], "Timer1"), "Off"));
    EXPECT_TRUE(shows(line_with(r.screens[2], "Timer2"), "On"));
    const std::string model = read("models/model1.ini");
    // An item that is off leaves no line at all, while each one that is on has a source line of
    // its own.
    EXPECT_EQ(count_lines(model, "source=Timer1"), 0);
    EXPECT_EQ(count_lines(model, "source=Timer2"), 1);
    EXPECT_EQ(count_lines(model, "source=Ch16"), 1);
    EXPECT_EQ(count_lines(model, "source=GPS Time"), 1);
    // Every listed item but Timer1: 4 timers, the 9 DEVO values, 56 sources,
    // 4 GPS fields. Telemetry values the protocol lacks are not taken.
    int sources = 0;
    // The newline in front keeps keys that merely end in "source" out of the count.
    for (size_t p = model.find("\nsource="); p != std::string::npos; p = model.find("\nsource=", p + 1))
        sources++;
    // 4 + 9 + 56 + 4 - 1 = 72 lines.
    EXPECT_EQ(sources, 4 + 9 + 56 + 4 - 1);
}

// GEAR0 is on from the start, so logging is already running when the keys arrive. "All" and the
// toggle on the item below must both do nothing, on screen and in the file.
TEST_F(DatalogScreen, ItemsStayWhileLoggingIsOn) {
    write("models/model1.ini", std::string(kPlainModel) + "[datalog]\nswitch=GEAR0\nrate=1 sec\n");
    // A small blank log of known size takes the place of the one in the copy.
    write("datalog.bin", std::string(4096, '\0'));
    const RunResult r =
        run_ok(model_menu(DATALOG) + downs(3) + "press Right\npress Enter\npress Down\npress Enter\n" +
                   kScreen + kPowerOff,
               1);
    EXPECT_TRUE(shows(line_with(r.screens[0], "Timer1"), "Off"));
    EXPECT_TRUE(shows(line_with(r.screens[0], "Timer2"), "Off"));
    // ini_value gives an empty string here because no source line was written.
    EXPECT_EQ(ini_value(read("models/model1.ini"), "datalog", "source"), "");
}

// Two runs share one datalog.bin: the first fills it, the second starts from what the first left
// and clears it. The file must not be rewritten between them.
TEST_F(DatalogScreen, LogsWhileItsSwitchIsOnAndResetClears) {
    // GEAR0 is on from the start: a header, then a record of Ch1 every second.
    write("models/model1.ini",
          std::string(kPlainModel) + "[datalog]\nswitch=GEAR0\nrate=1 sec\nsource=Ch1\n");
    write("datalog.bin", std::string(4096, '\0'));
    RunResult r = run_ok("wait 3050\npower off\n", 0);
    Bytes log = bytes_of(read("datalog.bin"));
    ASSERT_EQ(log.size(), 4096u);
    // 19 header bytes. 84 is 10 * 8 + 4, which agrees with the one item bit, 0x10, standing ten
    // bytes after index 3.
    Bytes expect = {3, 0xEC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0};  // item 84: Ch1
    EXPECT_EQ(Bytes(log.begin(), log.begin() + 19), expect);
    size_t records = 0;
    // With one item selected a record is two bytes, the 0xFF mark and the value, so record n
    // starts at 19 + 2 * n. The first byte that is not the mark ends the count.
    while (log[19 + 2 * records] == 0xFF) {
        EXPECT_EQ(log[20 + 2 * records], 0);  // Ch1 centred
        records++;
    }
    // 3050 ms holds three full seconds; whether a fourth record fits depends on when the first one
    // is taken.
    EXPECT_GE(records, 3u);
    EXPECT_LE(records, 4u);
    // Everything behind the last counted record is still blank, so nothing was written out of
    // sequence.
    EXPECT_TRUE(std::all_of(log.begin() + 19 + 2 * static_cast<long>(records), log.end(),
                            [](uint8_t b) { return b == 0; }));

    // Reset on the screen clears the file; with the switch off it stays empty.
    write("models/model1.ini", std::string(kPlainModel) + "[datalog]\nswitch=None\nrate=1 sec\nsource=Ch1\n");
    // Three records use 19 + 6 = 25 bytes and leave 4071; four use 27 and leave 4069. The first
    // screen of the second run must show that figure, which also proves that no new header was
    // added with the switch off.
    const int used = static_cast<int>(19 + 2 * records);
    r = run_ok(model_menu(DATALOG) + kScreen + "press Down\npress Enter\n" + kScreen + kPowerOff, 2);
    EXPECT_TRUE(shows(r.screens[0], std::to_string(4096 - used) + " bytes left"));
    EXPECT_TRUE(shows(r.screens[1], "4096 bytes left"));
    EXPECT_EQ(bytes_of(read("datalog.bin")), Bytes(4096, 0));
}

// ---- telemetry alarms -------------------------------------------------------
using TelemetryConfigScreen = ScreenTest;

// The plain model's protocol has no telemetry. The page must still answer Exit and go back to the
// model menu.
TEST_F(TelemetryConfigScreen, WithoutTelemetryOnlyTheMessage) {
    const RunResult r = run_ok(model_menu(TELEMETRY_CONFIG) + kScreen + "press Exit\n" + kScreen, 2);
    EXPECT_TRUE(shows(r.screens[0], "is not supported"));
    EXPECT_TRUE(shows(r.screens[1], "Model menu"));
}

TEST_F(TelemetryConfigScreen, AnAlarmIsSetUpAndStored) {
    // A DEVO model is needed here: with the plain one the page has no alarms to set.
    write("models/model1.ini", devo_model());
    // Value: Right; comparison: Left sets "<=", Right would clear it again;
    // threshold: two steps up.
    const RunResult r =
        run_ok(model_menu(TELEMETRY_CONFIG) + kScreen + "press Right\npress Down\npress Left\n" + kScreen +
                   "press Right\npress Left\npress Down\npress Right\npress Right\n" + kScreen + kPowerOff,
               3);
    EXPECT_TRUE(shows(r.screens[0], "Telemetry config"));
    // The first alarm starts without a value, which the row shows as dashes.
    EXPECT_TRUE(shows(line_with(r.screens[0], "1"), "----"));
    EXPECT_TRUE(shows(line_with(r.screens[1], "Volt1"), "<="));
    // The threshold starts below the value's minimum of 0.2 V: the first step
    // takes it into the range.
    EXPECT_TRUE(shows(line_with(r.screens[2], "Volt1"), "0.3V"));
    const std::string model = read("models/model1.ini");
    EXPECT_EQ(ini_value(model, "telemalarm1", "source"), "Volt1");
    // The file stores "<=" as 1 under this key.
    EXPECT_EQ(ini_value(model, "telemalarm1", "above"), "1");
    // The threshold is kept in tenths of a volt. The first press reaches 0.2 V and the second 0.3
    // V, hence 3.
    EXPECT_EQ(ini_value(model, "telemalarm1", "value"), "3");
}

// ---- timers -----------------------------------------------------------------
using TimerScreen = ScreenTest;

// Two steps Right lead from countdown to permanent. Both types share the type and switch rows, but
// the rows after them are exchanged: "Reset sw" and "Start" for "Reset" and "Set to".
TEST_F(TimerScreen, CountdownToPermanentChangesTheRows) {
    write("models/model1.ini", std::string(kPlainModel) + "[timer1]\ntype=countdown\ntime=60\n");
    const RunResult r =
        run_ok(model_menu(TIMERS) + kScreen + "press Right\npress Right\n" + kScreen + kPowerOff, 2);
    for (const char* shown : {"Timer1", "countdown", "Switch", "Reset sw", "Start", "01:00"})
        EXPECT_TRUE(shows(r.screens[0], shown)) << shown;
    EXPECT_FALSE(shows(r.screens[0], "Set to"));
    EXPECT_TRUE(shows(r.screens[1], "permanent"));
    EXPECT_TRUE(shows(r.screens[1], "Reset"));
    EXPECT_TRUE(shows(r.screens[1], "Set to"));
    // "Reset" is also part of "Reset sw", so the check above proves the change only together with
    // this one.
    EXPECT_FALSE(shows(r.screens[1], "Reset sw"));
    EXPECT_FALSE(shows(r.screens[1], "Start"));
    EXPECT_EQ(ini_value(read("models/model1.ini"), "timer1", "type"), "permanent");
}

// Up and Down follow the fields a type change shows or hides, and Up into
// the timer above lands on its last field.
TEST_F(TimerScreen, NavigationFollowsTheFieldsShown) {
    // As a countdown Timer1 has four rows: type, switch, "Reset sw" and "Start". That is why four
    // Downs below reach Timer2's type. Timer2 and Timer3 are not in the file and start as
    // stopwatches.
    write("models/model1.ini", std::string(kPlainModel) + "[timer1]\ntype=countdown\ntime=60\n");
    const std::string script = model_menu(TIMERS) + downs(4) + kScreen +  // Timer2's type
                               "press Up\n" + kScreen +                   // Timer1's Start
                               "press Down\n" + presses("Right", 4) +     // Timer2 permanent
                               "press Down\n" + kScreen + "press Down\n" + kScreen + "press Down\n" +
                               kScreen + "press Down\n" + kScreen +     // on to Timer3
                               "press Up\n" + kScreen +                 // back to "Set to"
                               presses("Up", 3) + presses("Left", 2) +  // Timer2 countdown
                               downs(3) + kScreen + "press Down\n" + kScreen + "press Up\n" + kScreen +
                               kPowerOff;
    const RunResult r = run_ok(script, 10);
    // Tells whether a row is the selected one by the marks a selected field gets in the screen
    // text. It has to be given a single row, since a mark anywhere in the text counts.
    const auto marked = [](const std::string& line) {
        return line.find('<') != std::string::npos || line.find('[') != std::string::npos ||
               line.find("\u25b6") != std::string::npos;
    };
    EXPECT_TRUE(shows(r.screens[0], "Timer2"));
    EXPECT_TRUE(marked(line_with(r.screens[0], "Timer2")));
    EXPECT_TRUE(shows(r.screens[1], "Timer1"));
    EXPECT_TRUE(marked(line_with(r.screens[1], "Start"))) << r.screens[1];
    // Up from Timer2 must land on the last row of Timer1, not on the one before it.
    EXPECT_FALSE(marked(line_with(r.screens[1], "Reset sw")));

    // Timer2 has just become permanent, so the next three rows down must be Switch, Reset and "Set
    // to", in that order, before Timer3 is reached.
    EXPECT_TRUE(marked(line_with(r.screens[2], "Switch"))) << r.screens[2];
    EXPECT_TRUE(marked(line_with(r.screens[3], "Reset"))) << r.screens[3];
    EXPECT_TRUE(shows(r.screens[4], "Timer2"));
    EXPECT_TRUE(marked(line_with(r.screens[4], "Set to"))) << r.screens[4];
    EXPECT_TRUE(shows(r.screens[5], "Timer3"));
    // Up from Timer3 goes to the last row of the permanent Timer2.
    EXPECT_TRUE(marked(line_with(r.screens[6], "Set to"))) << r.screens[6];

    EXPECT_TRUE(shows(r.screens[7], "countdown"));
    // Three Ups led from "Set to" back to the type, and two Lefts made it a countdown. Three Downs
    // now end on "Start", so the row order follows the new type and not the one Timer2 had when
    // the page opened.
    EXPECT_TRUE(marked(line_with(r.screens[7], "Start"))) << r.screens[7];
    EXPECT_TRUE(shows(r.screens[8], "Timer3"));
    // Back up from Timer3, the last row of Timer2 is now "Start" instead of "Set to".
    EXPECT_TRUE(marked(line_with(r.screens[9], "Start"))) << r.screens[9];
    const std::string model = read("models/model1.ini");
    EXPECT_EQ(ini_value(model, "timer2", "type"), "countdown");
    EXPECT_EQ(ini_value(model, "timer3", "type"), "");  // untouched: a stopwatch
}

// Enter on the last row applies the entered time and Exit alone leaves the total as it was. By
// default the time is added to the total; Left on the row below the hours changes that to "Set".
TEST_F(TimerScreen, SetPermanentTimer) {
    // In the last case adding 1 h to the stored 1 h would give 7200000, so an unchanged 3600000
    // shows that the total was set.
    const struct {
        const char* val;     // stored total before, ms
        const char* keys;    // on the set-permanent-timer screen
        const char* stored;  // "val" afterwards ("" = 0, not written)
    } cases[] = {
        {"3600000", "press Down\npress Right\npress Right\npress Down\npress Enter\n", "10800000"},  // +2 h
        {"356400000", "press Down\npress Right\npress Right\npress Down\npress Enter\n",
         ""},                        // 99 h + 2 h: 0
        {"3600000", "", "3600000"},  // unchanged
        {"3600000", "press Down\npress Right\npress Down\npress Left\npress Enter\n",
         "3600000"},  // "Set" 1 h
    };
    for (const auto& c : cases) {
        // Each case writes the model anew, so the total stored by the one before does not carry
        // over.
        write("models/model1.ini",
              std::string(kPlainModel) + "[timer1]\ntype=permanent\nval=" + c.val + "\n");
        // Type, switch, Reset, Set to.
        const RunResult r = run_ok(model_menu(TIMERS) + downs(3) + "press Enter\n" + kScreen + c.keys +
                                       "press Exit\n" + kScreen + kPowerOff,
                                   2);
        EXPECT_TRUE(shows(r.screens[0], "Set permanent timer 1")) << c.val;
        EXPECT_TRUE(shows(r.screens[1], "Timers")) << c.val;
        // A total of 0 is not written, so the key is missing and reads as an empty string.
        EXPECT_EQ(ini_value(read("models/model1.ini"), "timer1", "val"), c.stored) << c.val << " " << c.keys;
    }
}

// ---- trims ------------------------------------------------------------------
using TrimScreen = ScreenTest;
// A step of 1 is the smallest and shows as 0.1, so a single Left already leaves the numeric steps.
const std::string kTrimModel =
    std::string(kPlainModel) + "[trim1]\nsrc=LEFT_V\npos=TRIMLV+\nneg=TRIMLV-\nstep=1\n";

// The first Down moves from the input, where Enter would open the editor, to the step. A screen is
// then taken after every Left, so the whole order is checked and not just where it ends.
TEST_F(TrimScreen, StepOrderBelowTheSmallestStep) {
    write("models/model1.ini", kTrimModel);
    std::string script = model_menu(TRIMS) + kScreen + "press Down\n";
    for (int i = 0; i < 4; i++) script += std::string("press Left\n") + kScreen;
    const RunResult r = run_ok(script + kPowerOff, 5);
    EXPECT_TRUE(shows(r.screens[0], "Step"));
    EXPECT_TRUE(shows(r.screens[0], "Trim +"));
    EXPECT_TRUE(shows(line_with(r.screens[0], "0.1"), "TRIMLV+"));
    const char* order[] = {"3 Pos", "Momentary", "Toggle", "On/Off"};
    for (int i = 0; i < 4; i++) EXPECT_TRUE(shows(r.screens[i + 1], order[i])) << order[i];
    // Below 1 the stored number goes on from the high end: Momentary is kept as 193 and On/Off,
    // two steps further, as 191.
    EXPECT_EQ(ini_value(read("models/model1.ini"), "trim1", "step"), "191");
}

// The editor works on a copy that reaches the model through Save. The same edit is run twice, left
// once with Exit and once with Save, so the way out is the only difference.
TEST_F(TrimScreen, EditorSavesOrDropsItsCopy) {
    write("models/model1.ini", kTrimModel);
    // Save, Input, Trim Step: two steps down to "Momentary", then Trim -.
    const std::string edit = model_menu(TRIMS) + "press Enter\n" + kScreen + "press Down\npress Down\n" +
                             "press Left\npress Left\npress Down\npress Left\n" + kScreen;
    RunResult r = run_ok(edit + "press Exit\n" + kScreen + kPowerOff, 3);
    EXPECT_TRUE(shows(r.screens[0], "Edit"));
    EXPECT_TRUE(shows(r.screens[0], "Save"));
    EXPECT_TRUE(shows(line_with(r.screens[0], "Trim -"), "TRIMLV-"));
    EXPECT_TRUE(shows(line_with(r.screens[1], "Trim Step"), "Momentary"));
    // Momentary uses one button, so Trim - shows None and the Left pressed on it must not change
    // it.
    EXPECT_TRUE(shows(line_with(r.screens[1], "Trim -"), "None"));  // locked
    EXPECT_TRUE(shows(r.screens[2], "Input"));
    EXPECT_EQ(ini_value(read("models/model1.ini"), "trim1", "step"), "1");  // Exit dropped the change

    // Exit left the model file as it was, so the second run starts from the same trim. The edit
    // went three rows down from Save, so three Ups return to it and Enter stores the copy.
    r = run_ok(edit + "press Up\npress Up\npress Up\npress Enter\n" + kScreen + kPowerOff, 3);
    // Back in the list, the trim's own row already shows the saved step, before anything is
    // written at power-off.
    EXPECT_TRUE(shows(line_with(r.screens[2], "TRIMLV+"), "Momentary"));
    const std::string model = read("models/model1.ini");
    EXPECT_EQ(ini_value(model, "trim1", "step"), "193");
    EXPECT_EQ(ini_value(model, "trim1", "neg"), "TRIMLV-");  // kept, only shown as None
}

}  // namespace
}  // namespace screens
