// The screens through txemu-headless, as a user runs it: a script of button
// presses, the screen text it prints, and the files written at power-off.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/pages/shipped_copy.h"

namespace pagetest {
namespace {

// Has no type line, so a type found in the saved file later was written by the firmware.
constexpr const char* kPlainModel = "name=Model1\n[radio]\nprotocol=None\n";

// The key of the top section of an INI text, or "".
std::string TopKey(const std::string& ini, const std::string& key) {
    // Only lines before the first section header are looked at, so a key of the same name in
    // [radio] or a channel is not mistaken for the model's own.
    std::istringstream in(ini);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') break;
        // Searching backwards from position 0 makes this a test for a prefix. The "=" belongs to
        // it, so "name" does not match a longer key such as "names=".
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    // A missing key and an empty value look the same to the caller.
    return "";
}

// Ends each element with a newline. An element may hold several commands itself, as the hold_up
// and hold_down strings further down do.
std::string Script(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// From start-up: "Model setup", the name's keyboard, the old name deleted and
// "lo" typed; the key cursor is left on 'o'.
const std::string kTypeNameLo = Script({
    "wait 4500", "press Enter", "press Enter", "press Enter",  // Model setup
    "press Down", "press Enter",                               // the name's keyboard
    "press Down", "press Down", "press Left",                  // DEL
    "hold Enter", "wait 700", "release Enter",                 // held: the whole name goes
    "wait 50", "press Up", "press Enter",                      // 'l'
    "press Up", "press Enter",                                 // 'o'
});

TEST(Headless, StartUpShowsTheCurrentModelsNameOnTheMainPage) {
    // Each test works on its own copy of the file system, so what the firmware saves does not
    // reach the other tests.
    FileSystemCopy files;
    // Enter during the welcome screen answers a binding box the model's
    // protocol may raise, or else goes straight on to the main page.
    const RunResult r = RunHeadless(files, Script({"wait 1000", "press Enter", "wait 4000", "screen"}));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    // The expected name is worked out from the files themselves, so the test does not depend on
    // which model they select.
    std::string current = TopKey(files.Read("tx.ini"), "current_model");
    // The fallbacks match what the screen shows: model 1 without a stored choice, and "Model" with
    // its number for a model without a name.
    if (current.empty()) current = "1";
    std::string name = TopKey(files.Read("models/model" + current + ".ini"), "name");
    if (name.empty()) name = "Model" + current;
    // Only the start of the row is compared, since other elements may follow the name on it.
    EXPECT_EQ(ScreenLine(r.screens[0], 0).rfind(Spaced(name), 0), 0u) << r.screens[0];
}

TEST(Headless, RenamingTheModelWithTheKeyboardUpdatesItsFile) {
    FileSystemCopy files;
    files.Write("models/model1.ini", kPlainModel);
    // The first screen is taken with the keyboard still open, the second after DONE, so the two
    // show the typed text and then the accepted name.
    const RunResult r = RunHeadless(files, Script({
                                               kTypeNameLo,
                                               "wait 200",
                                               "screen",
                                               "press Up",
                                               "press Enter",  // DONE
                                               "wait 200",
                                               "screen",
                                               "power off",
                                           }));
    ASSERT_EQ(r.status, 0) << r.out;
    // An ASSERT, because the lines below index the screens: a run that stopped early must end the
    // test here.
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 4), "lo")) << r.screens[0];
    // The label shows that the keyboard has closed and the setup page is back, with the new name
    // in the same row.
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 4), "Model name")) << r.screens[1];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 4), "lo")) << r.screens[1];
    EXPECT_EQ(TopKey(files.Read("models/model1.ini"), "name"), "lo");
}

// The name is saved as soon as it is typed; a change made after it goes with
// the copy, which is the model in use from then on.
TEST(Headless, RenamingThenCopyingWritesWhatThePilotDid) {
    // Three models are in place so that the copy can skip one: the target is model 3, and model 2
    // shows whether a neighbour is touched.
    FileSystemCopy files;
    files.Write("models/model1.ini", kPlainModel);
    // Kept in a variable to compare the whole file with it after the run.
    const std::string two = "name=Two\n[radio]\nprotocol=None\n";
    files.Write("models/model2.ini", two);
    files.Write("models/model3.ini", "name=Three\n[radio]\nprotocol=None\n");
    // The order is the point here: the name is accepted first, then the type changes, and only
    // then is the model copied. The rename therefore reaches both files and the type only the
    // copy.
    const RunResult r = RunHeadless(files, Script({
                                               kTypeNameLo,
                                               "press Up",
                                               "press Enter",  // DONE
                                               "press Down",
                                               "press Down",
                                               "press Right",  // Model type: the next one
                                               "press Up",
                                               "press Up",
                                               "press Up",
                                               "press Right",
                                               "press Enter",  // Copy To...
                                               "press Down",
                                               "press Down",
                                               "press Down",
                                               "press Enter",  // model 3
                                               "wait 200",
                                               "screen",
                                               "power off",
                                           }));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    // The page now shows model 3, and its name is the one typed for model 1.
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 4), "lo")) << r.screens[0];
    const std::string model1 = files.Read("models/model1.ini");
    const std::string model3 = files.Read("models/model3.ini");
    EXPECT_EQ(TopKey(model1, "name"), "lo") << model1;
    EXPECT_EQ(TopKey(model3, "name"), "lo") << model3;
    const std::string type = TopKey(model3, "type");
    // Rules out a copy saved without any type, which the comparison after it could let through.
    EXPECT_NE(type, "") << model3;
    // Model 1 was saved when its name was accepted, and the later type change did not reach it.
    EXPECT_NE(TopKey(model1, "type"), type) << model1;
    // Apart from the type the copy is the renamed model, line for line.
    auto without_type = [](std::string text) {
        // The newline in front makes sure a line starts with "type=", so a longer key ending in
        // "type" does not match.
        const size_t at = text.find("\ntype=");
        // Erases from the newline before the line up to the one that ends it, so one newline
        // remains: "name=lo\ntype=plane\n[radio]" becomes "name=lo\n[radio]". If the type line
        // ended the text without a newline, the count would be huge and erase would stop at the
        // end.
        if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
        return text;
    };
    EXPECT_EQ(without_type(model3), without_type(model1));
    // Byte for byte: moving over model 2 in the list must not load or save it.
    EXPECT_EQ(files.Read("models/model2.ini"), two);
    // After a copy the target is the model in use, and power-off stores that choice.
    EXPECT_EQ(TopKey(files.Read("tx.ini"), "current_model"), "3");
}

TEST(Headless, LoadingAnotherModelSavesTheChangedOneAndPowerOffKeepsTheChoice) {
    FileSystemCopy files;
    files.Write("models/model1.ini", kPlainModel);
    files.Write("models/model2.ini", "name=Second\n[radio]\nprotocol=None\n");
    // The type is changed and nothing is saved by hand before model 2 is loaded, so the change
    // survives only if loading writes the old model first.
    const RunResult r = RunHeadless(files, Script({
                                               "wait 4500",
                                               "press Enter",
                                               "press Enter",
                                               "press Enter",
                                               "press Down",
                                               "press Down",
                                               "press Down",
                                               "press Right",  // type: Plane
                                               "press Up",
                                               "press Up",
                                               "press Up",
                                               "press Enter",
                                               "press Down",
                                               "press Enter",  // load model 2
                                               "wait 200",
                                               "screen",
                                               "power off",
                                           }));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 1u) << r.out;
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 4), "Second")) << r.screens[0];
    // The unsaved change went to model 1's own file.
    EXPECT_EQ(TopKey(files.Read("models/model1.ini"), "type"), "plane");
    // Still its own name: the model being left was not written over the one being loaded.
    EXPECT_EQ(TopKey(files.Read("models/model2.ini"), "name"), "Second");
    EXPECT_EQ(TopKey(files.Read("tx.ini"), "current_model"), "2");
}

TEST(Headless, CopyResetAndTemplateChangeTheRightFiles) {
    FileSystemCopy files;
    files.Write("models/model1.ini", "name=First\ntype=plane\n[radio]\nprotocol=None\n");
    files.Write("models/model2.ini", "name=Second\n[radio]\nprotocol=None\n");
    files.Write("template/flat.ini",
                "template=Flat\n[channel1]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch1\n");
    // Read before the run, both as the reference for the reset and to show afterwards that the
    // file was left alone.
    const std::string default_model = files.Read("models/default.ini");
    const RunResult r =
        RunHeadless(files, Script({
                               "wait 4500",
                               "press Enter",
                               "press Enter",
                               "press Enter",
                               // Copy To...: model 1 becomes model 2 as well, and the model in use.
                               "press Right",
                               "press Enter",
                               "press Enter",
                               "press Down",
                               "press Down",
                               "press Enter",
                               "wait 200",
                               "screen",
                               // Reset: model 2 goes back to the default model, saved at once.
                               "press Right",
                               "press Right",
                               "press Right",
                               "press Enter",
                               "wait 200",
                               "screen",
                           }));
    // This script has no "power off", so what the files hold below was written by the copy and the
    // reset themselves.
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    // Model 2 is in use now, under the name it got from model 1.
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 4), "First")) << r.screens[0];
    // The reset model shows a name made from its number, not the copied "First".
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 4), "Model2")) << r.screens[1];
    // The reset worked on the model in use, which was model 2 by then, so the source of the copy
    // keeps its name.
    EXPECT_EQ(TopKey(files.Read("models/model1.ini"), "name"), "First");
    const std::string model2 = files.Read("models/model2.ini");
    EXPECT_EQ(TopKey(model2, "name"), "Model2");
    // Compared with the default file rather than a fixed word, so the check follows that file if
    // it changes.
    EXPECT_EQ(TopKey(model2, "type"), TopKey(default_model, "type"));
    EXPECT_EQ(files.Read("models/default.ini"), default_model);

    // A template only replaces the mixing of the model in use.
    FileSystemCopy again;
    // A second copy, because the first run has left models 1 and 2 and the stored choice changed.
    again.Write("models/model1.ini", "name=First\ntype=plane\n[radio]\nprotocol=None\n");
    // With the other templates gone, the new one is the first entry of the list, which the "1:
    // Flat" below and the single Enter that picks it rely on.
    fs::remove_all(again.dir() / "template");
    again.Write("template/flat.ini",
                "template=Flat\n[channel1]\ntemplate=simple\n[mixer]\nsrc=RUD\ndest=Ch1\n");
    // The screen is taken with the list open, before Enter applies the template; power-off then
    // saves the result.
    const RunResult t = RunHeadless(again, Script({
                                               "wait 4500",
                                               "press Enter",
                                               "press Enter",
                                               "press Enter",
                                               "press Right",
                                               "press Right",
                                               "press Enter",
                                               "wait 200",
                                               "screen",
                                               "press Enter",
                                               "power off",
                                           }));
    ASSERT_EQ(t.status, 0) << t.out;
    ASSERT_EQ(t.screens.size(), 1u) << t.out;
    EXPECT_TRUE(ScreenHas(t.screens[0], "1: Flat")) << t.screens[0];
    const std::string model1 = again.Read("models/model1.ini");
    // Name and type come from the model, as the template has neither to give; only the mixer line
    // below is the template's.
    EXPECT_EQ(TopKey(model1, "name"), "First");
    EXPECT_EQ(TopKey(model1, "type"), "plane");
    EXPECT_NE(model1.find("src=RUD\ndest=Ch1\n"), std::string::npos) << model1;
}

TEST(Headless, LongUpAndDownOnTheMainPageStepThroughTheQuickPages) {
    FileSystemCopy files;
    files.Write(
        "models/model1.ini",
        std::string(kPlainModel) + "[gui-66x26]\nBattery=56,0\nquickpage1=Timers\nquickpage2=Model setup\n");
    // 800 ms makes it a long press. The commands are joined by newlines, so the whole step can be
    // passed to Script as one element and repeated.
    const std::string hold_up = "hold Up\nwait 800\nrelease Up\nwait 200\nscreen";
    const std::string hold_down = "hold Down\nwait 800\nrelease Down\nwait 200\nscreen";
    // Three times up goes Timers, Model setup, main page. Down from the main page then goes round
    // the other way, to the last quick page.
    const RunResult r = RunHeadless(files, Script({"wait 4500", hold_up, hold_up, hold_up, hold_down}));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 4u) << r.out;
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 0), "Timers")) << r.screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 0), "Model setup")) << r.screens[1];
    // The main page has no title, so it is recognised by the model name at the start of its top
    // row.
    EXPECT_EQ(ScreenLine(r.screens[2], 0).rfind(Spaced("Model1"), 0), 0u) << r.screens[2];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[3], 0), "Model setup")) << r.screens[3];
}

TEST(Headless, TheLayoutEditorDeletesAnElementAndTheLayoutIsSaved) {
    FileSystemCopy files;
    // The big box comes first and shows a timer, the small one a channel, so the main page tells
    // from their rows which is left.
    files.Write("models/model1.ini", std::string(kPlainModel) +
                                         "[gui-66x26]\nBig-box=5,4,Timer1\nSmall-box=5,8,Ch1\nBattery=56,0\n"
                                         "quickpage1=Timers\n");
    const RunResult r =
        RunHeadless(files, Script({
                               "wait 4500",   "press Enter", "press Enter", "press Down", "press Down",
                               "press Down",  "press Down",  "press Down",  "press Down",
                               "press Enter",                 // Main page config
                               "press Left",  "press Left",   // Timer1 -> None -> Delete
                               "press Enter",                 // deleted
                               "press Right", "press Right",  // the small box: Ch1 -> Ch2 -> Ch3
                               "wait 200",    "screen",      "press Exit",  "press Exit", "press Exit",
                               "wait 300",    "screen",      "power off",
                           }));
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.screens.size(), 2u) << r.out;
    // The two presses of Right after the deletion acted on the small box without any cursor
    // movement: the next element had taken the deleted one's place.
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 2), "Box1")) << r.screens[0];
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[0], 2), "Ch3")) << r.screens[0];
    // The main page shows the changed layout.
    EXPECT_TRUE(ScreenHas(ScreenLine(r.screens[1], 8), "%")) << r.screens[1];
    // Row 4 is where the big box showed its timer.
    EXPECT_FALSE(ScreenHas(ScreenLine(r.screens[1], 4), "00:00")) << r.screens[1];
    const std::string model = files.Read("models/model1.ini");
    const size_t gui = model.find("[gui-66x26]\n");
    // An ASSERT, because substr throws when given npos.
    ASSERT_NE(gui, std::string::npos) << model;
    // Compares up to the end of the file, so this section has to be the last one, without the big
    // box and with the untouched lines in their old order.
    EXPECT_EQ(model.substr(gui), "[gui-66x26]\nSmall-box=5,8,Ch3\nBattery=56,0\nquickpage1=Timers\n")
        << model;
}

}  // namespace
}  // namespace pagetest
