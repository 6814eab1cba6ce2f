// The system dialogs over a running firmware: the start-up safety warning,
// the binding box, warnings, the module list and the two confirmations.
#include <cstring>

#include "firmware_run.h"
#include "model/mixer.h"
#include "model/records.h"
#include "model/timer.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace pagetest {
namespace {

// Each test lines up its steps with Boot, Do, Press, Wait and Shot, and checks the results after
// Run(). Code that touches firmware state goes into a Do step, so it takes its turn among the key
// presses. What those steps note lands in ids, what Shot takes lands in screens.
class DialogTest : public FirmwareTest {
protected:
    // Values are appended in call order, so the vector a test expects reads as its answers in the
    // order of the steps; a true noted here counts as 1.
    void Note(int v) { ids.push_back(v); }
};

// The [safety] section comes last, so the lines passed in become its entries; each needs its own
// newline.
std::string ModelWithSafety(const std::string& safety) {
    return "name=Safe\n[radio]\nprotocol=None\ntx_power=150mW\n\n[safety]\n" + safety;
}

// "Auto=min" asks for -100 %, but the channel is at 0 %, so the first note is 1. Enter does not
// move the channel; the two zeros after it show that the acceptance alone ends both the wait and
// the dialog.
TEST_F(DialogTest, AnUnsafeThrottleHoldsTheProtocolUntilOkIsPressed) {
    files.Write("models/model1.ini", ModelWithSafety("Auto=min\n"));
    Boot();
    Shot();
    Do([this] { Note(PROTOCOL_WaitingForSafe()); });
    Press(BUT_ENTER);  // "Ok": the user accepts the throttle as it is
    Wait(300);
    Shot();
    Do([this] {
        Note(PROTOCOL_WaitingForSafe());
        Note(PAGE_DialogVisible());
    });
    ASSERT_FALSE(Run());
    // Without mixer lines channel 3 (the throttle of a protocol without a
    // map) is at 0 %, not at its minimum.
    EXPECT_TRUE(ScreenHas(screens[0], "Ch3 is 0%,")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "safe value = -100%")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "Ok")) << screens[0];
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 0}));
    EXPECT_FALSE(ScreenHas(screens[1], "safe value")) << screens[1];
}

// One Enter accepts one source only: after the first the protocol still waits (1) and the box
// names THR, and only the second Enter brings the 0.
TEST_F(DialogTest, TwoUnsafeSourcesAreNamedOneAfterTheOther) {
    files.Write("models/model1.ini", ModelWithSafety("Auto=min\nTHR=zero\n"));
    Boot();
    Shot();
    Press(BUT_ENTER);
    Wait(300);
    Shot();
    Do([this] { Note(PROTOCOL_WaitingForSafe()); });
    Press(BUT_ENTER);
    Wait(300);
    Shot();
    Do([this] { Note(PROTOCOL_WaitingForSafe()); });
    ASSERT_FALSE(Run());
    // Stops the test here if a picture is absent, as the lines below index screens up to 2.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(screens[0], "Ch3 is 0%,")) << screens[0];
    // The throttle stick starts at its bottom.
    EXPECT_TRUE(ScreenHas(screens[1], "THR is -100%,")) << screens[1];
    EXPECT_TRUE(ScreenHas(screens[1], "safe value = 0%")) << screens[1];
    EXPECT_FALSE(ScreenHas(screens[2], "safe value")) << screens[2];
    EXPECT_EQ(ids, (std::vector<int>{1, 0}));
}

// No key is pressed here: 10000 is full deflection, 100 %, which meets "THR=max", so the dialog
// has to notice the change by itself.
TEST_F(DialogTest, MovingTheStickToItsSafePlaceClosesTheDialogWithoutAButton) {
    files.Write("models/model1.ini", ModelWithSafety("THR=max\n"));
    Boot();
    Shot();
    Do([] { EMU_SetAnalog(MIXER_MapChannel(3), 10000); });
    Wait(500);
    Shot();
    Do([this] {
        Note(PROTOCOL_WaitingForSafe());
        Note(PAGE_DialogVisible());
    });
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(screens[0], "THR is -100%,")) << screens[0];
    EXPECT_FALSE(ScreenHas(screens[1], "safe value")) << screens[1];
    EXPECT_EQ(ids, (std::vector<int>{0, 0}));
}

// Mid-stick is still not the maximum asked for, so the dialog stays up and its reading has to
// change from -100 % to 0 %.
TEST_F(DialogTest, TheSafetyTextFollowsTheStickWhileTheDialogIsUp) {
    files.Write("models/model1.ini", ModelWithSafety("THR=max\n"));
    Boot();
    Do([] { EMU_SetAnalog(MIXER_MapChannel(3), 0); });
    Wait(500);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "THR is 0%,")) << LastScreen();
}

// The time left is rounded down: 10000 ms less the first 100 leaves about 9.9 s, shown as 9, and
// 2000 ms later about 7.9 s, shown as 7.
TEST_F(DialogTest, TheBindingBoxCountsDownInWholeSecondsAndEnterStopsBinding) {
    Boot();
    Do([] { PROTOCOL_SetBindState(10000); });
    Wait(100);
    Shot();
    Wait(2000);
    Shot();
    // The comparison turns whatever nonzero state binding has into 1; after Enter the raw value is
    // noted, which must be exactly 0.
    Do([this] { Note(PROTOCOL_Binding() != 0); });
    Press(BUT_ENTER);
    Wait(300);
    Shot();
    Do([this] { Note(PROTOCOL_Binding()); });
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(screens[0], "Binding Model1...")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "Press ENT to stop")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "9 seconds left")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[1], "7 seconds left")) << screens[1];
    EXPECT_FALSE(ScreenHas(screens[2], "Binding")) << screens[2];
    EXPECT_EQ(ids, (std::vector<int>{1, 0}));
}

// 0xFFFFFFFF stands for binding without an end, so there is no time to count down. Of the 13
// letters of the name the box keeps the first nine, "LongModel", before its dots.
TEST_F(DialogTest, BindingWithoutADeadlineShowsNoSecondsAndALongNameIsCut) {
    Boot();
    Do([] {
        strcpy(Model.name, "LongModelName");
        PROTOCOL_SetBindState(0xFFFFFFFF);
    });
    Wait(300);
    Shot();
    // A warning asked for while the box is up is not shown.
    Do([] { PAGE_ShowWarning(nullptr, "Not now"); });
    Wait(300);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(screens[0], "Binding LongModel...")) << screens[0];
    EXPECT_FALSE(ScreenHas(screens[0], "seconds")) << screens[0];
    EXPECT_FALSE(ScreenHas(screens[1], "Not now")) << screens[1];
}

// The first warning is answered with Exit and the second with Enter; a 0 after each shows that
// either key closes the box.
TEST_F(DialogTest, AWarningHasOneButtonThatExitAndEnterBothAnswer) {
    Boot();
    Do([] { PAGE_ShowLowBattDialog(); });
    Shot();
    Press(BUT_EXIT);
    Do([this] { Note(PAGE_DialogVisible()); });
    Do([] { PAGE_ShowInvalidModule(); });
    Shot();
    Press(BUT_ENTER);
    Do([this] { Note(PAGE_DialogVisible()); });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(screens[0], "Battery too low,")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "can't save!")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[1], "Bad/missing")) << screens[1];
    EXPECT_FALSE(ScreenHas(screens[2], "Bad/missing")) << screens[2];
    EXPECT_EQ(ids, (std::vector<int>{0, 0}));
}

TEST_F(DialogTest, AWarningTextLongerThanItsBufferIsCut) {
    Boot();
    Do([] { PAGE_ShowWarning(nullptr, "0123456789012345678901234567890123456789012345678901234567890123456789"); });
    Shot();
    ASSERT_FALSE(Run());
    // The text is cut to 63 characters; the dialog only shows what fits.
    EXPECT_TRUE(ScreenHas(LastScreen(), "01234567890123456789")) << LastScreen();
}

struct ModuleCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    // Must have five entries, because the test reads indexes 0 to 4 without looking at the size. A
    // nullptr marks a place with nothing to report; the last entry can carry an explanation
    // instead of a module name.
    std::vector<const char*> names;
    std::string text;
};

class ModuleDialogTest : public DialogTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleDialogTest, TheMissingModulesAreListed) {
    Boot();
    Do([] {
        // Static, so the array still exists after this step has returned and while the dialog is
        // on the display.
        static const char* names[5];
        // GetParam() is a static member in GoogleTest, which is why the lambda needs no capture.
        for (int i = 0; i < 5; i++) names[i] = GetParam().names[i];
        PAGE_ShowModuleDialog(names);
    });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "Missing Modules:")) << LastScreen();
    EXPECT_TRUE(ScreenHas(LastScreen(), GetParam().text)) << LastScreen();
}

// The cases cover a single name found after an empty first place, two names where the first is
// followed by dots for the rest, and an explanation in the fifth place that is shown although a
// module is named too.
INSTANTIATE_TEST_SUITE_P(Dialogs, ModuleDialogTest,
                         ::testing::Values(ModuleCase{"One", {nullptr, "A7105", nullptr, nullptr, nullptr}, " A7105"},
                                           ModuleCase{"Two", {"CYRF6936", nullptr, "CC2500", nullptr, nullptr},
                                                      " CYRF6936 ..."},
                                           ModuleCase{"Explained",
                                                      {"CYRF6936", nullptr, nullptr, nullptr, "See hardware.ini"},
                                                      "See hardware.ini"}),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.label); });

TEST_F(DialogTest, ExitInTheStandardMixerConfirmationAnswersCancel) {
    Boot();
    Do([this] {
        // Cleared first, so that only the fields set below differ from zero. The scalar 77 is a
        // marker: finding it again after Exit shows that the mixer was left alone.
        Model.mixers[0] = {};
        Model.mixers[0].src = 1;
        Model.mixers[0].dest = 0;
        Model.mixers[0].scalar = 77;
        PAGE_ShowInvalidStandardMixerDialog(nullptr);
        Note(PAGE_DialogVisible());
    });
    Shot();
    Press(BUT_EXIT);
    Do([this] {
        Note(PAGE_DialogVisible());
        Note(Model.mixers[0].scalar);
    });
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "Model needs reset")) << LastScreen();
    EXPECT_TRUE(ScreenHas(LastScreen(), "Cancel")) << LastScreen();
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 77}));
}

// A source of 1 and a maximum of 100 are set so that a reset is visible: afterwards they must read
// 0 and 150, and the model must be in standard mode.
TEST_F(DialogTest, OkInTheStandardMixerConfirmationClearsTheMixing) {
    files.Write("template/heli_std.ini", "template=Std\nmixermode=Standard\n");
    Boot();
    Do([] {
        Model.mixers[0] = {};
        Model.mixers[0].src = 1;
        Model.limits[0].max = 100;
        PAGE_ShowInvalidStandardMixerDialog(nullptr);
    });
    Press(BUT_UP);  // from "Cancel" to "Ok"
    Press(BUT_ENTER);
    Do([this] {
        Note(Model.mixers[0].src);
        Note(Model.limits[0].max);
        Note(Model.mixer_mode);
    });
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{0, 150, MIXER_STANDARD}));
}

// The dialog takes the timer's index but its text counts from one, so index 1 is asked about as
// "permanent timer 2?".
TEST_F(DialogTest, ThePermanentTimerResetAsksAndOkClearsTheTimer) {
    Boot();
    Do([] {
        Model.timers[1].type = TIMER_PERMANENT;
        Model.timers[1].val = 123456;
        // Called once type and value are in place, so the timer code starts from the permanent
        // timer set up here.
        TIMER_Init();
        PAGE_ShowResetPermTimerDialog(nullptr, 1);
    });
    Shot();
    Press(BUT_UP);
    Press(BUT_ENTER);
    Do([this] {
        // The value stored in the model and the one the timer code reports are noted separately,
        // since both have to be zero after Ok.
        Note(Model.timers[1].val);
        Note(TIMER_GetValue(1));
    });
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "permanent timer 2?")) << LastScreen();
    EXPECT_EQ(ids, (std::vector<int>{0, 0}));
}

// Removing the objects takes the first warning away without an answer. The visible state must drop
// to 0 with it, and the second warning must then open as usual, giving 1, 0, 1.
TEST_F(DialogTest, RemovingAllObjectsForgetsTheDialog) {
    Boot();
    Do([this] {
        PAGE_ShowWarning(nullptr, "First");
        Note(PAGE_DialogVisible());
        PAGE_RemoveAllObjects();
        Note(PAGE_DialogVisible());
        PAGE_ShowWarning(nullptr, "Second");
        Note(PAGE_DialogVisible());
    });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(ScreenHas(LastScreen(), "Second")) << LastScreen();
}

TEST(TelemetryState, NotSupportedIsTheProtocolsMinusOneAndTheTextIsBounded) {
    PROTOCOL_Reset();
    memset(&Model, 0, sizeof(Model));
    PROTOCOL_Load(0);  // no protocol: telemetry not supported (-1)
    char text[64];
    EXPECT_FALSE(PAGE_TelemStateCheck(text, sizeof(text)));
    EXPECT_STREQ(text, "Telemetry\nis not supported");
    // Eight bytes hold seven characters and the terminator, hence "Telemet". The fill with 'x'
    // makes sure that the terminator found was written by the call and was not a zero already
    // there.
    char small[8];
    memset(small, 'x', sizeof(small));
    EXPECT_FALSE(PAGE_TelemStateCheck(small, sizeof(small)));
    EXPECT_STREQ(small, "Telemet");
}

}  // namespace
}  // namespace pagetest
