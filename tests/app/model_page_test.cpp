// "Model setup" driven by the buttons: the name and fixed-ID keyboards, the
// type, protocol, PPM input and mixer-mode rules, and the sub-screens.
#include "pages/model_page.h"

#include "core/records.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/app/firmware_run.h"

namespace pagetest {
namespace {

// Searched for in a row's text to tell whether that row is the selected one.
constexpr const char* kMarker = "\xE2\x96\xB6";

// Values are positions on the page counted from 0, used both as a number of Down presses and as
// the index for Row(). The tests write the rows below ROW_ID as plain numbers: 9 is the channel
// count, 10 the mixer mode.
enum ModelRow { ROW_FILE, ROW_NAME, ROW_ICON, ROW_TYPE, ROW_POWER, ROW_PPM, ROW_VIDEO, ROW_PROTO, ROW_ID };

// Button presses, Do steps and Shots are lined up first and take effect in that order inside
// Run(). Checks after Run() therefore see the final Model, and a value needed from the middle of a
// run has to be recorded in a Do step.
class ModelPageTest : public FirmwareTest {
protected:
    // The text is written as given, with no name or section added, so each caller supplies those
    // lines itself. It has to be in place before Run(), because the firmware loads the model
    // during the run.
    void WriteModel(const std::string& extra) { files.Write("models/model1.ini", extra); }
    // Main page -> main menu -> model menu -> "Model setup", then down to `row`.
    void OpenModelSetup(int row = 0) {
        // The three Enters end on row 0. For ROW_ID (8) the loop then presses Down nine times:
        // seven to the protocol selector, one to the bind button and one to the fixed ID.
        Boot();
        Press({BUT_ENTER, BUT_ENTER, BUT_ENTER});
        // The protocol row holds two objects: its selector and the bind button.
        for (int i = 0; i < row + (row > ROW_PROTO ? 1 : 0); i++) Press(BUT_DOWN);
    }
    // Called inside a Do step, so it keeps the value as it was at that point of the run.
    void Note(int v) { ids.push_back(v); }
};

std::string Row(const std::string& screen, int row) { return ScreenLine(screen, 2 + 2 * row); }

// A legal 22-character name: shortened on its button, kept whole by the
// keyboard (whose 20-character limit only refuses further typing).
TEST_F(ModelPageTest, ALongNameIsShortenedOnItsButtonAndKeptWholeByTheKeyboard) {
    WriteModel("name=ABCDEFGHIJKLMNOPQRSTUV\n[radio]\nprotocol=None\n");
    OpenModelSetup(ROW_NAME);
    Shot();
    Press(BUT_ENTER);  // the keyboard
    Press(BUT_ENTER);  // 'q': refused, the name is past the limit
    Shot();
    // DONE: from 'Q' up to the last row, whose last key is DONE.
    Press({BUT_UP, BUT_LEFT, BUT_ENTER});
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    // The button keeps eleven letters and adds two dots. The next check, that twelve letters in a
    // row are not found, pins the cut from the other side.
    EXPECT_NE(Row(screens[0], ROW_NAME).find(Spaced("ABCDEFGHIJK..")), std::string::npos) << screens[0];
    EXPECT_EQ(Row(screens[0], ROW_NAME).find(Spaced("ABCDEFGHIJKL")), std::string::npos) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 4), "ABCDEFGHIJKLMNOPQRSTUV")) << screens[1];
    EXPECT_STREQ(Model.name, "ABCDEFGHIJKLMNOPQRSTUV");
    // The newline in the searched text makes the match end right after the V, so a refused 'q'
    // that had slipped in would be noticed.
    EXPECT_NE(files.Read("models/model1.ini").find("name=ABCDEFGHIJKLMNOPQRSTUV\n"), std::string::npos);
}

// Two characters are deleted before Exit, so the name survives only if the edit is dropped rather
// than written to the model as it is typed.
TEST_F(ModelPageTest, ExitFromTheKeyboardKeepsTheOldName) {
    OpenModelSetup(ROW_NAME);
    Press(BUT_ENTER);
    Press({BUT_DOWN, BUT_DOWN, BUT_LEFT});  // DEL
    Press({BUT_ENTER, BUT_ENTER});
    Press(BUT_EXIT);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_STREQ(Model.name, "Model1");
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Model setup")) << LastScreen();
}

TEST_F(ModelPageTest, AnEmptyFixedIdConfirmedWithDoneClearsIt) {
    WriteModel("name=Model1\n[radio]\nprotocol=None\nfixed_id=123456\n");
    OpenModelSetup(ROW_ID);
    Shot();
    Press(BUT_ENTER);
    Shot();
    Press({BUT_DOWN, BUT_DOWN, BUT_LEFT});  // DEL of the number keys
    LongPress(BUT_ENTER);                   // held on DEL: the whole text goes
    Shot();
    Press({BUT_DOWN, BUT_ENTER});  // DONE
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(Row(screens[0], ROW_ID).find(Spaced("123456")), std::string::npos) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 4), "123456")) << screens[1];
    // The text was 123456, and a single deletion would leave 12345. A missing "1" therefore shows
    // that the long press removed everything, not just the last digit.
    EXPECT_FALSE(ScreenHas(ScreenLine(screens[2], 4), "1")) << screens[2];
    // 0 is how the model stores "no fixed ID", and the row shows it as "None".
    EXPECT_EQ(Model.fixed_id, 0);
    EXPECT_NE(Row(screens[3], ROW_ID).find(Spaced("None")), std::string::npos) << screens[3];
}

TEST_F(ModelPageTest, TypingDigitsStopsAtTheLargestFixedId) {
    OpenModelSetup(ROW_ID);
    Press(BUT_ENTER);
    // Six digits are taken and the last two presses are refused, since a seventh would make
    // 1111111. DONE then still stores the 111111 typed so far.
    for (int i = 0; i < 8; i++) Press(BUT_ENTER);  // '1' eight times
    Press({BUT_UP, BUT_RIGHT, BUT_ENTER});         // DONE
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(Model.fixed_id, 111111);
    EXPECT_NE(Row(LastScreen(), ROW_ID).find(Spaced("111111")), std::string::npos) << LastScreen();
}

TEST_F(ModelPageTest, ATenDigitFixedIdFromTheFileIsShownWhole) {
    // 2147483647 is the largest signed 32-bit value. The keyboard's limit does not apply to a
    // value loaded from the file, so the button has to have room for all ten digits.
    WriteModel("name=Model1\n[radio]\nprotocol=None\nfixed_id=2147483647\n");
    OpenModelSetup(ROW_ID);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_NE(Row(LastScreen(), ROW_ID).find(Spaced("2147483647")), std::string::npos) << LastScreen();
}

TEST_F(ModelPageTest, APlaneCannotUseTheStandardMixer) {
    WriteModel("name=Model1\nmixermode=Standard\n[radio]\nprotocol=None\n");
    OpenModelSetup(ROW_TYPE);
    Press(BUT_RIGHT);  // Heli -> Plane
    // Noted before the mixer row is touched, which proves that the change of type itself moves the
    // mode from Standard to Advanced.
    Do([this] { Note(Model.mixer_mode); });
    // Eight presses, for i from 3 to 10, cover the seven rows from the type to the mixer mode plus
    // the extra object on the protocol row.
    for (int i = ROW_TYPE; i < 11; i++) Press(BUT_DOWN);  // the protocol row holds two
    Press(BUT_RIGHT);                                     // "Mixer GUI" has nothing but Advanced now
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_EQ(ids, std::vector<int>{MIXER_ADVANCED});
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_NE(Row(LastScreen(), 10).find(Spaced("Advanced")), std::string::npos) << LastScreen();
}

TEST_F(ModelPageTest, AnInvalidModelIsRefusedTheStandardMixerWithTheConfirmation) {
    OpenModelSetup(10);
    // Right raises the confirmation instead of switching at once. The mode must still be Advanced
    // after Cancel, both in the model and on the row.
    Press(BUT_RIGHT);
    Shot();
    Press(BUT_EXIT);  // Cancel
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(screens[0], "Model needs reset")) << screens[0];
    EXPECT_EQ(Model.mixer_mode, MIXER_ADVANCED);
    EXPECT_NE(Row(screens[1], 10).find(Spaced("Advanced")), std::string::npos) << screens[1];
}

TEST_F(ModelPageTest, ChangingTheProtocolResetsItsOptionsAndChannelCount) {
    // Three channels differ from the eight that DEVO brings, so the reset of the count can be
    // seen.
    WriteModel("name=Model1\n[radio]\nprotocol=None\nnum_channels=3\n");
    OpenModelSetup(ROW_PROTO);
    // The options are filled with 5 so that a sum of 0 later shows they were cleared. Port 0 marks
    // the A7105 as absent, which is what puts the "*" before Flysky at the end.
    Do([] {
        for (int16_t& o : Model.protocol_opts) o = 5;
        Transmitter.module_enable[A7105].port = 0;  // no A7105 module fitted
    });
    Press(BUT_RIGHT);  // DEVO
    Shot();
    // Taken while DEVO is selected, because the presses that follow change the protocol again.
    Do([this] {
        Note(Model.protocol);
        Note(Model.num_channels);
        int sum = 0;
        for (int16_t o : Model.protocol_opts) sum += o;
        Note(sum);
    });
    // One Right for each step between the two enum values, so this relies on the selector going
    // through the protocols in enum order, including those whose module is absent.
    for (int i = PROTOCOL_DEVO; i < PROTOCOL_FLYSKY; i++) Press(BUT_RIGHT);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{PROTOCOL_DEVO, 8, 0}));
    EXPECT_NE(Row(screens[0], ROW_PROTO).find(Spaced("DEVO")), std::string::npos) << screens[0];
    EXPECT_NE(Row(screens[0], 9).find(Spaced("8")), std::string::npos) << screens[0];
    EXPECT_NE(Row(screens[1], ROW_PROTO).find(Spaced("*Flysky")), std::string::npos) << screens[1];
    EXPECT_EQ(Model.protocol, PROTOCOL_FLYSKY);
}

TEST_F(ModelPageTest, TheProtocolOptionsAreEditedOnTheirOwnScreen) {
    // DEVO without a fixed ID would raise the binding box at start-up, and that box would take the
    // first Enter meant for the menus.
    WriteModel("name=Model1\n[radio]\nprotocol=DEVO\nfixed_id=1\n");
    OpenModelSetup(ROW_PROTO);
    Press(BUT_ENTER);
    Shot();
    Press(BUT_RIGHT);
    Shot();
    Press(BUT_EXIT);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "DEVO")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "Telemetry")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "On")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), "X350")) << screens[1];
    // One Right moved Telemetry from "On" to "X350", stored as value 1 of the first option. Exit
    // keeps the edit, unlike Exit in the name keyboard.
    EXPECT_EQ(Model.protocol_opts[0], 1);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[2], 0), "Model setup")) << screens[2];
}

TEST_F(ModelPageTest, ExitInASubScreenReturnsToTheModelPage) {
    OpenModelSetup(ROW_VIDEO);
    Press(BUT_ENTER);
    Shot();
    Press({BUT_DOWN, BUT_RIGHT, BUT_RIGHT});  // "Video Channel" 2
    Press(BUT_EXIT);
    Shot();
    Do([this] { Note(PAGE_GetID()); });
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Video")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "Video Enable")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "Brightness")) << screens[0];
    EXPECT_EQ(Model.videoch, 2);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "Model setup")) << screens[1];
    // Back on the row the sub-screen was opened from.
    EXPECT_NE(Row(screens[1], ROW_VIDEO).find(kMarker), std::string::npos) << screens[1];
    // The page ID is noted after Exit, so it shows that the model page is the current page again
    // and not merely drawn.
    EXPECT_EQ(ids, std::vector<int>{PAGEID_MODEL});
}

TEST_F(ModelPageTest, TheSwashSetupOfAHelicopter) {
    OpenModelSetup(ROW_TYPE);
    Press(BUT_ENTER);
    Shot();
    Press({BUT_DOWN, BUT_RIGHT});            // ELE Inv: Inverted
    Press({BUT_DOWN, BUT_ENTER});            // AIL Inv: Enter flips it
    Press({BUT_DOWN, BUT_DOWN, BUT_RIGHT});  // ELE Mix 60 -> 61
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Helicopter")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "SwashType")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "COL Mix")) << screens[0];
    // Each inversion has its own bit: ELE is 0x01 and AIL is 0x02, so both together give 0x03.
    // Right and Enter set them equally well.
    EXPECT_EQ(Model.swash_invert, 0x03);
    EXPECT_EQ(Model.ele_mix, 61);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 4), "Inverted")) << screens[1];
}

TEST_F(ModelPageTest, PpmInputSetupFollowsItsMode) {
    WriteModel("name=Model1\n[radio]\nprotocol=None\nnum_channels=12\n");
    OpenModelSetup(ROW_PPM);
    Press(BUT_RIGHT);  // "Channel"
    // Noted before the sub-screen opens: choosing "Channel" already fills the map. Its eight
    // entries get channels 0 to 7 in order, although the model has twelve channels.
    Do([this] {
        for (int8_t m : Model.ppm_map) Note(m);
    });
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // The input mode is kept from bit 6 up, so the shift drops the lower six bits before the
    // comparison.
    EXPECT_EQ(Model.ppm_in_setup >> 6, PPM_IN_TRAIN1);
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Trainer Cfg (Channel)")) << LastScreen();
    EXPECT_TRUE(ScreenHas(LastScreen(), "PPM1")) << LastScreen();
    EXPECT_TRUE(ScreenHas(LastScreen(), "Ch1")) << LastScreen();
}

}  // namespace
}  // namespace pagetest
