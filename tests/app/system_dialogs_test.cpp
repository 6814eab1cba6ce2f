// The system dialogs over a running firmware: the start-up safety warning,
// the binding box, warnings, the module list and the two confirmations.
#include <cstring>

#include "core/records.h"
#include "emulator/common/spi_bus.h"
#include "model/mixer.h"
#include "model/timer.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/app/firmware_run.h"

namespace pagetest {
namespace {

class DialogTest : public FirmwareTest {
protected:
    void Note(int v) { ids.push_back(v); }
};

std::string ModelWithSafety(const std::string& safety) {
    return "name=Safe\n[radio]\nprotocol=None\ntx_power=150mW\n\n[safety]\n" + safety;
}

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
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(screens[0], "Ch3 is 0%,")) << screens[0];
    // The throttle stick starts at its bottom.
    EXPECT_TRUE(ScreenHas(screens[1], "THR is -100%,")) << screens[1];
    EXPECT_TRUE(ScreenHas(screens[1], "safe value = 0%")) << screens[1];
    EXPECT_FALSE(ScreenHas(screens[2], "safe value")) << screens[2];
    EXPECT_EQ(ids, (std::vector<int>{1, 0}));
}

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

TEST_F(DialogTest, TheSafetyTextFollowsTheStickWhileTheDialogIsUp) {
    files.Write("models/model1.ini", ModelWithSafety("THR=max\n"));
    Boot();
    Do([] { EMU_SetAnalog(MIXER_MapChannel(3), 0); });
    Wait(500);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "THR is 0%,")) << LastScreen();
}

TEST_F(DialogTest, TheBindingBoxCountsDownInWholeSecondsAndEnterStopsBinding) {
    Boot();
    Do([] { PROTOCOL_SetBindState(10000); });
    Wait(100);
    Shot();
    Wait(2000);
    Shot();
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
    Do([] {
        PAGE_ShowWarning(nullptr, "0123456789012345678901234567890123456789012345678901234567890123456789");
    });
    Shot();
    ASSERT_FALSE(Run());
    // The text is cut to 63 characters; the dialog only shows what fits.
    EXPECT_TRUE(ScreenHas(LastScreen(), "01234567890123456789")) << LastScreen();
}

struct ModuleCase {
    const char* label;
    std::vector<const char*> names;
    std::string text;
};

class ModuleDialogTest : public DialogTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleDialogTest, TheMissingModulesAreListed) {
    Boot();
    Do([] {
        static const char* names[5];
        for (int i = 0; i < 5; i++) names[i] = GetParam().names[i];
        PAGE_ShowModuleDialog(names);
    });
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "Missing Modules:")) << LastScreen();
    EXPECT_TRUE(ScreenHas(LastScreen(), GetParam().text)) << LastScreen();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ModuleDialogTest,
    ::testing::Values(ModuleCase{"One", {nullptr, "A7105", nullptr, nullptr, nullptr}, " A7105"},
                      ModuleCase{"Two", {"CYRF6936", nullptr, "CC2500", nullptr, nullptr}, " CYRF6936 ..."},
                      ModuleCase{"Explained",
                                 {"CYRF6936", nullptr, nullptr, nullptr, "See hardware.ini"},
                                 "See hardware.ini"}),
    [](const ::testing::TestParamInfo<ModuleCase>& info) { return std::string(info.param.label); });

TEST_F(DialogTest, ExitInTheStandardMixerConfirmationAnswersCancel) {
    Boot();
    Do([this] {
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

TEST_F(DialogTest, ThePermanentTimerResetAsksAndOkClearsTheTimer) {
    Boot();
    Do([] {
        Model.timers[1].type = TIMER_PERMANENT;
        Model.timers[1].val = 123456;
        TIMER_Init();
        PAGE_ShowResetPermTimerDialog(nullptr, 1);
    });
    Shot();
    Press(BUT_UP);
    Press(BUT_ENTER);
    Do([this] {
        Note(Model.timers[1].val);
        Note(TIMER_GetValue(1));
    });
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(LastScreen(), "permanent timer 2?")) << LastScreen();
    EXPECT_EQ(ids, (std::vector<int>{0, 0}));
}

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

// ---- raised by the system itself, with the shipped DEVO protocol -------------

struct StartDialog {
    std::string text;    // what the dialog says
    std::string detail;  // and on its next line
    bool silent;         // nothing has gone to the radio while it is up
};

struct StartCase {
    const char* label;
    bool fixed_id;
    bool throttle_up;      // Ch3 starts at +100 %: its line inverts the stick, which starts at its bottom
    bool chip_fails;       // the CYRF6936 does not answer its module check
    std::string hardware;  // hardware.ini, or "" for the shipped one
    std::vector<StartDialog> dialogs;  // in the order they come, each answered with Enter
    bool transmits;                    // the protocol runs once they are answered
};

ProtoHandler real_devo;
intptr_t devo_without_chip(ProtoCommand cmd) { return cmd == CMD_CHECK_MODULE ? -1 : real_devo(cmd); }

class StartUpDialogTest : public DialogTest, public ::testing::WithParamInterface<StartCase> {
protected:
    void TearDown() override {
        SPIBUS_Reset();
        PROTOCOL_RestoreHandlers();
        DialogTest::TearDown();
    }
    // What the model's protocol sent: transactions with its chip only (the
    // start-up module check talks to every fitted chip).
    void NoteSent() {
        Do([this] { Note(cyrf_sent > 0); });
    }
    static void count_cyrf(const SpiTransaction& t, void*) {
        if (t.chip == SPICHIP_CYRF6936) cyrf_sent++;
    }
    static inline int cyrf_sent;
};

// At start-up the system raises the safety dialog (throttle up), the binding
// box (no fixed ID) and the module list (a chip that fails its check) over
// the welcome screen; each is answered with Enter, after which the main page
// and the model's protocol follow.
TEST_P(StartUpDialogTest, TheDialogsTheSystemRaisesAtStartUp) {
    const StartCase& c = GetParam();
    files.Write("models/model1.ini", std::string("name=Devo\n[radio]\nprotocol=DEVO\nnum_channels=8\n") +
                                         (c.fixed_id ? "fixed_id=123456\n" : "") +
                                         "\n[channel3]\ntemplate=simple\n[mixer]\nsrc=THR\ndest=Ch3\n" +
                                         (c.throttle_up ? "scalar=-100\n" : "") + "\n[safety]\nAuto=min\n");
    if (!c.hardware.empty()) files.Write("hardware.ini", c.hardware);
    if (c.chip_fails) real_devo = PROTOCOL_SetHandler(PROTOCOL_DEVO, devo_without_chip);
    SPIBUS_Reset();
    cyrf_sent = 0;
    SPIBUS_SetHook(count_cyrf, nullptr);
    Boot();
    for (size_t i = 0; i < c.dialogs.size(); i++) {
        Shot();
        NoteSent();
        Press(BUT_ENTER);
        Wait(300);
    }
    // The welcome screen counts its time only while no dialog is up.
    Wait(3600);
    Shot();  // the main page
    // The emulated clock counts the protocol's microseconds as milliseconds.
    Do([] { cyrf_sent = 0; });
    Wait(5000);
    NoteSent();
    Do([this] {
        Note(PAGE_DialogVisible());
        Note(PROTOCOL_WaitingForSafe());
    });
    Press({BUT_ENTER, BUT_ENTER, BUT_ENTER});
    Shot();  // Model setup
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), c.dialogs.size() + 2);
    std::vector<int> expected;
    for (size_t i = 0; i < c.dialogs.size(); i++) {
        EXPECT_TRUE(ScreenHas(screens[i], c.dialogs[i].text)) << screens[i];
        EXPECT_TRUE(ScreenHas(screens[i], c.dialogs[i].detail)) << screens[i];
        EXPECT_TRUE(ScreenHas(screens[i], "Ok")) << screens[i];
        if (i > 0) {
            EXPECT_FALSE(ScreenHas(screens[i], c.dialogs[i - 1].text)) << screens[i];
        }
        expected.push_back(c.dialogs[i].silent ? 0 : 1);
    }
    const std::string& main = screens[c.dialogs.size()];
    EXPECT_EQ(ScreenLine(main, 0).rfind(Spaced("Devo"), 0), 0u) << main;
    for (const StartDialog& d : c.dialogs) EXPECT_FALSE(ScreenHas(main, d.text)) << main;
    expected.insert(expected.end(), {c.transmits ? 1 : 0, 0, 0});
    EXPECT_EQ(ids, expected);
    // Without its module the protocol is shown with a "*" in front.
    const std::string protocol_row = ScreenLine(LastScreen(), 2 + 2 * 7);
    EXPECT_TRUE(ScreenHas(protocol_row, c.transmits ? "DEVO" : "*DEVO")) << LastScreen();
    if (c.transmits) {
        EXPECT_FALSE(ScreenHas(protocol_row, "*DEVO")) << LastScreen();
    }
}

const StartDialog kSafety{"Ch3 is 100%,", "safe value = -100%", true};
const StartDialog kBinding{"Binding Devo...", "Press ENT to stop", false};
const StartDialog kModules{"Missing Modules:", "CYRF6936", true};

INSTANTIATE_TEST_SUITE_P(
    Dialogs, StartUpDialogTest,
    ::testing::Values(StartCase{"SafeWithFixedId", true, false, false, "", {}, true},
                      StartCase{"ThrottleUp", true, true, false, "", {kSafety}, true},
                      StartCase{"NoFixedId", false, false, false, "", {kBinding}, true},
                      StartCase{"ThrottleUpAndNoFixedId", false, true, false, "", {kSafety, kBinding}, true},
                      StartCase{"ChipFailsItsCheck", true, false, true, "", {kModules}, false},
                      // A module that hardware.ini leaves out is not checked: no
                      // dialog, and the protocol has nothing to send with.
                      StartCase{"ModuleLeftOutOfHardwareIni",
                                true,
                                false,
                                false,
                                "[modules]\nenable-cyrf6936 = None\n",
                                {},
                                false}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pagetest
