// The load/save screen from the model page: loading, copying, templates,
// reset and icons.
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "core/records.h"
#include "model/mixer.h"
#include "pages/model_loadsave.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/app/firmware_run.h"

namespace pagetest {
namespace {

// Drives the "File" row and the icon row of the model setup page through the buttons, and checks
// the screen, the model in memory and the files on disk together. The steps are queued first and
// played by Run(), so what is read after it is the final state; values from the middle of a script
// go through ids. Two small models are written before each run, and some tests replace one of them
// before the firmware boots. Loading and copying also move Transmitter.current_model, which
// decides the file that later saves go to.
constexpr const char* kMarker = "\xE2\x96\xB6";

class LoadSaveTest : public FirmwareTest {
protected:
    // Both models use protocol None, so that no safety dialog or protocol start gets in the way of
    // the lists. A test that wants one writes its own model 2.
    void SetUp() override {
        FirmwareTest::SetUp();
        files.Write("models/model1.ini", "name=One\n[radio]\nprotocol=None\n");
        files.Write("models/model2.ini", "name=Two\ntype=multi\n[radio]\nprotocol=None\n");
    }
    // Model setup with the "File" row showing `action` (0 Load, 1 Copy, 2 Template, 3 Reset).
    void OpenFileRow(int action) {
        // The three Enters open the main menu, the model menu and the model setup page, each on
        // its first row. The page's first row is "File", and every Right there moves on by one
        // action.
        Boot();
        Press({BUT_ENTER, BUT_ENTER, BUT_ENTER});
        for (int i = 0; i < action; i++) Press(BUT_RIGHT);
    }
    void Note(int v) { ids.push_back(v); }
};

std::string Entry(const std::string& screen, int i) { return ScreenLine(screen, 2 + 2 * i); }

TEST_F(LoadSaveTest, LoadingAnotherModelSavesTheChangedOneFirst) {
    OpenFileRow(0);
    // Changing the type makes the model differ from its file, which is what forces a save before
    // the load. The three steps up return to the "File" row.
    Press({BUT_DOWN, BUT_DOWN, BUT_DOWN, BUT_RIGHT});  // Model type: Plane
    Press({BUT_UP, BUT_UP, BUT_UP});
    Press(BUT_ENTER);
    Shot();
    Press({BUT_DOWN, BUT_ENTER});
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Press ENT to load")) << screens[0];
    // The load list opens on the model in use, so one step down is enough to reach model 2.
    EXPECT_NE(Entry(screens[0], 0).find(kMarker), std::string::npos) << screens[0];
    EXPECT_TRUE(ScreenHas(Entry(screens[0], 0), "1: One (unsaved)")) << screens[0];
    EXPECT_TRUE(ScreenHas(Entry(screens[0], 1), "2: Two")) << screens[0];
    EXPECT_STREQ(Model.name, "Two");
    EXPECT_EQ(Transmitter.current_model, 2);
    EXPECT_NE(files.Read("models/model1.ini").find("type=plane"), std::string::npos);
    EXPECT_NE(files.Read("tx.ini").find("current_model=2"), std::string::npos);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "Model setup")) << screens[1];
    EXPECT_TRUE(ScreenHas(screens[1], "Two")) << screens[1];
}

TEST_F(LoadSaveTest, AModelThatCannotBeSavedStaysLoaded) {
    // Static because two separate steps share it: the first stores the limit, the second puts it
    // back.
    static rlimit old_limit;
    OpenFileRow(0);
    Press({BUT_DOWN, BUT_DOWN, BUT_DOWN, BUT_RIGHT});  // Model type: Plane
    Press({BUT_UP, BUT_UP, BUT_UP});
    Press(BUT_ENTER);
    // A full flash: every file write beyond a few bytes fails.
    Do([] {
        // By default a write past the size limit kills the process with SIGXFSZ. With the signal
        // ignored the write fails with an error instead, which the firmware can report.
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit lim = old_limit;
        // Only the soft limit is lowered, so the process may raise it again later. The model's
        // text is 31 bytes even before the change, so it cannot fit into 16.
        lim.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &lim);
    });
    Press({BUT_DOWN, BUT_ENTER});
    Shot();
    Do([] {
        // The limit applies to the whole test process and has to be lifted here for later tests.
        // It goes before the signal's default action returns, so that no write in between can end
        // the process.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, SIG_DFL);
    });
    ASSERT_FALSE(Run());
    // The pilot's change is still in memory, the old file is whole, and the
    // other model was not loaded over it.
    EXPECT_STREQ(Model.name, "One");
    EXPECT_EQ(Model.type, MODELTYPE_PLANE);
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_EQ(files.Read("models/model1.ini"), "name=One\n[radio]\nprotocol=None\n");
    EXPECT_TRUE(ScreenHas(LastScreen(), "Model could not be saved")) << LastScreen();
}

TEST_F(LoadSaveTest, ChoosingTheCurrentModelChangesNothing) {
    OpenFileRow(0);
    Press(BUT_ENTER);
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_STREQ(Model.name, "One");
    EXPECT_EQ(files.Read("models/model1.ini"), "name=One\n[radio]\nprotocol=None\n");
    // Loading another model writes tx.ini; its absence shows that nothing was stored for a choice
    // that changes nothing.
    EXPECT_FALSE(files.Exists("tx.ini"));
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Model setup")) << LastScreen();
}

// The loaded model's protocol starts behind the safety check: with the
// throttle up nothing is sent and the dialog names it; lowering the stick
// closes the dialog and starts the protocol without a button.
TEST_F(LoadSaveTest, LoadingAModelWithTheThrottleUpHoldsItsProtocolBehindTheSafetyDialog) {
    files.Write("models/model2.ini",
                "name=Two\n[radio]\nprotocol=DEVO\nfixed_id=123456\n\n[channel3]\ntemplate=simple\n"
                "[mixer]\nsrc=THR\ndest=Ch3\n\n[safety]\nAuto=min\n");
    OpenFileRow(0);
    // The stick goes up before the load, so the first check of the new model already finds Ch3 at
    // 100%, while its safe value, "min", is -100%.
    Do([] { EMU_SetAnalog(MIXER_MapChannel(3), 10000); });
    Press({BUT_ENTER, BUT_DOWN, BUT_ENTER});
    Wait(300);
    Shot();
    Do([this] {
        Note(PROTOCOL_WaitingForSafe());
        Note(PROTOCOL_State() & PROTO_STATE_STARTED);
    });
    Do([] { EMU_SetAnalog(MIXER_MapChannel(3), -10000); });
    Wait(300);
    Shot();
    Do([this] {
        Note(PROTOCOL_WaitingForSafe());
        Note(PAGE_DialogVisible());
        // The masked state is the flag's own bit, not 1, which is why the last expected value is
        // PROTO_STATE_STARTED.
        Note(PROTOCOL_State() & PROTO_STATE_STARTED);
    });
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_TRUE(ScreenHas(screens[0], "Ch3 is 100%,")) << screens[0];
    EXPECT_TRUE(ScreenHas(screens[0], "safe value = -100%")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Model setup")) << screens[0];
    EXPECT_FALSE(ScreenHas(screens[1], "safe value")) << screens[1];
    EXPECT_TRUE(ScreenHas(Entry(screens[1], 1), "Two")) << screens[1];
    EXPECT_EQ(ids, (std::vector<int>{1, 0, 0, 0, PROTO_STATE_STARTED}));
}

TEST_F(LoadSaveTest, TheCopyListStartsWithoutAChoiceAndEnterThenDoesNothing) {
    const std::string default_model = files.Read("models/default.ini");
    OpenFileRow(1);
    Press(BUT_ENTER);
    Shot();
    Press(BUT_ENTER);  // nothing chosen yet
    Shot();
    Do([this] { Note(PAGE_GetModal()); });
    // With nothing chosen, the first step down lands on model 1 and the second on model 2. The
    // load list needs one step less, because it opens on the current model.
    Press({BUT_DOWN, BUT_DOWN});  // model 2
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 0), "Press ENT to copy to")) << screens[0];
    EXPECT_EQ(screens[0].find(kMarker), std::string::npos) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 0), "Press ENT to copy to")) << screens[1];
    // The list is still modal after the Enter without a choice, so it was neither closed nor acted
    // on.
    EXPECT_EQ(ids, std::vector<int>{1});
    // The copy is the model in use now.
    EXPECT_EQ(Transmitter.current_model, 2);
    EXPECT_STREQ(Model.name, "One");
    EXPECT_NE(files.Read("models/model2.ini").find("name=One\n"), std::string::npos);
    EXPECT_EQ(files.Read("models/default.ini"), default_model);
}

TEST_F(LoadSaveTest, ATemplateReplacesTheMixing) {
    // The other templates are removed so that the test's own is the first entry, and a single
    // Enter applies it.
    fs::remove_all(files.dir() / "template");
    files.Write("template/simple.ini",
                "template=Simple test\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n");
    OpenFileRow(2);
    Press(BUT_ENTER);
    Shot();
    Press(BUT_ENTER);
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(Entry(screens[0], 0), "1: Simple test")) << screens[0];
    EXPECT_EQ(Model.mixers[0].src, 1);
    // Channels count from 1 in the file and from 0 in the model, so Ch1 is stored as 0. The name
    // is not part of a template and stays.
    EXPECT_EQ(Model.mixers[0].dest, 0);
    EXPECT_STREQ(Model.name, "One");
}

TEST_F(LoadSaveTest, ResetTakesTheDefaultModelAtOnceAndSavesIt) {
    files.Write("models/model1.ini", "name=One\ntype=plane\n[radio]\nprotocol=None\n");
    OpenFileRow(3);
    Shot();
    // Unlike the other three actions, Reset opens no list: this one Enter replaces the model and
    // writes its file under the same number.
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "Reset")) << screens[0];
    EXPECT_STREQ(Model.name, "Model1");
    EXPECT_EQ(Transmitter.current_model, 1);
    EXPECT_NE(files.Read("models/model1.ini").find("name=Model1\n"), std::string::npos);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 4), "Model1")) << screens[1];
}

TEST_F(LoadSaveTest, TheIconSelectorStepsThroughTheIconFiles) {
    Boot();
    Press({BUT_ENTER, BUT_ENTER, BUT_ENTER, BUT_DOWN, BUT_DOWN});
    Press(BUT_ENTER);
    Shot();
    Press(BUT_RIGHT);
    Shot();
    Press(BUT_ENTER);
    Shot();
    ASSERT_FALSE(Run());
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[0], 2), "Default")) << screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), ".pbm")) << screens[1];
    // The prefix "modelico/" is nine characters long. It is checked first because the next line
    // skips that many to get the bare file name.
    ASSERT_EQ(strncmp(Model.icon, "modelico/", 9), 0) << Model.icon;
    std::string name = Model.icon + 9;
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[1], 2), name)) << screens[1];
    // The icon row shows the file's name without its extension.
    name = name.substr(0, name.rfind('.'));
    EXPECT_TRUE(ScreenHas(ScreenLine(screens[2], 6), name)) << screens[2];
}

TEST_F(LoadSaveTest, ExitLeavesTheListWithoutAChoice) {
    OpenFileRow(0);
    Press({BUT_ENTER, BUT_DOWN, BUT_EXIT});
    Shot();
    ASSERT_FALSE(Run());
    EXPECT_STREQ(Model.name, "One");
    // Leaving by Exit must also release the modal state, since a modal page refuses page changes.
    EXPECT_EQ(PAGE_GetModal(), 0);
    EXPECT_TRUE(ScreenHas(ScreenLine(LastScreen(), 0), "Model setup")) << LastScreen();
}

}  // namespace
}  // namespace pagetest
