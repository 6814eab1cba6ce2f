// Texts that are wider than the field a screen gives them: the whole
// firmware through txemu-headless, reading cell by cell what each screen
// leaves on the display.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/pages/screen_runner.h"
#include "tests/support/headless_run.h"
#include "tests/support/screen_cells.h"

namespace screens {
namespace {

using txtest::CellAt;
using txtest::CellLine;

std::u32string U32(const std::string& utf8) { return CellLine(utf8, 0); }

// `text` in the default font from cell x of line y: a character in every
// second cell, a blank after each.
bool TextAt(const std::string& screen, int x, int y, const std::u32string& text) {
    for (size_t i = 0; i < text.size(); i++) {
        if (CellAt(screen, x + 2 * static_cast<int>(i), y) != text[i]) return false;
        if (CellAt(screen, x + 2 * static_cast<int>(i) + 1, y) != U' ') return false;
    }
    return true;
}
bool TextAt(const std::string& screen, int x, int y, const std::string& text) {
    return TextAt(screen, x, y, U32(text));
}
bool Blank(const std::string& screen, int x0, int x1, int y) {
    for (int x = x0; x < x1; x++)
        if (CellAt(screen, x, y) != U' ') return false;
    return true;
}
// The first cell at or after x that holds c, or -1.
int Find(const std::string& screen, int y, char32_t c, int x = 0) {
    const std::u32string line = CellLine(screen, y);
    const size_t p = line.find(c, static_cast<size_t>(x));
    return p == std::u32string::npos ? -1 : static_cast<int>(p);
}

// A shipped language file as English text -> translation.
std::map<std::string, std::string> LanguagePairs(const fs::path& file) {
    std::map<std::string, std::string> pairs;
    std::istringstream in(txtest::ReadFile(file));
    std::string line, key;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == ':') {
            key = line.substr(1);
        } else if (!key.empty()) {
            pairs[key] = line;
            key.clear();
        }
    }
    return pairs;
}

// ---- trims: the step selector holds its widest text --------------------------

class TrimStepTest : public ScreenTest {
protected:
    // The trims page (model menu row 4 in advanced mode), with the first
    // trim's step stepped down from 0.1 through the four switch-like values:
    // "3 Pos", "Momentary", "Toggle", "On/Off".
    std::string trims_script() const {
        std::string s = model_menu(4) + kScreen + "press Down\n" + kScreen;
        for (int i = 0; i < 4; i++) s += std::string("press Left\n") + kScreen;
        return s;
    }
    // The same four values in the trim editor's "Trim Step" row.
    std::string editor_script() const {
        std::string s = model_menu(4) + "press Enter\nwait 300\npress Down\npress Down\n" + kScreen;
        for (int i = 0; i < 4; i++) s += std::string("press Left\n") + kScreen;
        return s;
    }

    // Language `n` in tx.ini; the pairs of the language file whose "Input"
    // heads the trims page (English: none).
    std::map<std::string, std::string> use_language(int n, const std::string& header) const {
        if (n == 0) return {};
        for (const auto& entry : fs::directory_iterator(files / "language")) {
            auto pairs = LanguagePairs(entry.path());
            if (pairs.count("Input") && TextAt(header, 0, 0, pairs["Input"])) return pairs;
        }
        ADD_FAILURE() << "no language file heads the page with " << header;
        return {};
    }
};

constexpr const char* kSteps[] = {"3 Pos", "Momentary", "Toggle", "On/Off"};

// Each value sits inside the selector's marks with nothing of the value
// before it, and the "+" column beside the selector is never drawn over, in
// every shipped language.
TEST_F(TrimStepTest, EveryStepTextFitsBetweenTheMarksAndLeavesNothingBehind) {
    for (int lang = 0; lang < 3; lang++) {
        SCOPED_TRACE(lang);
        write("tx.ini", "language=" + std::to_string(lang) + "\n");
        const RunResult r = run_ok(trims_script(), 6);
        const auto pairs = use_language(lang, r.screens[0]);
        auto tr = [&](const std::string& t) { return pairs.count(t) ? pairs.at(t) : t; };
        // Unselected, the first row's step reads 0.1 at the selector's place.
        EXPECT_TRUE(TextAt(r.screens[0], 16, 2, "0.1")) << r.screens[0];
        const int close = Find(r.screens[1], 2, U']', 16);
        ASSERT_GT(close, 16) << r.screens[1];
        const std::u32string beside = CellLine(r.screens[1], 2).substr(static_cast<size_t>(close) + 1);
        ASSERT_NE(beside.find_first_not_of(U' '), std::u32string::npos) << r.screens[1];
        for (int i = 0; i < 4; i++) {
            const std::string& screen = r.screens[2 + i];
            const std::u32string text = U32(tr(kSteps[i]));
            SCOPED_TRACE(kSteps[i]);
            EXPECT_EQ(CellAt(screen, 14, 2), U'[') << screen;
            EXPECT_TRUE(TextAt(screen, 16, 2, text)) << screen;
            // From the end of the text to the closing mark: blank.
            EXPECT_TRUE(Blank(screen, 16 + 2 * static_cast<int>(text.size()), close, 2)) << screen;
            EXPECT_EQ(CellAt(screen, close, 2), U']') << screen;
            EXPECT_EQ(CellLine(screen, 2).substr(static_cast<size_t>(close) + 1), beside) << screen;
        }
        // The header's "Trim +" heads the column beside the marks.
        EXPECT_TRUE(TextAt(r.screens[1], close + 2, 0, tr("Trim +"))) << r.screens[1];
    }
}

// English keeps "Momentary" whole: the selector is 18 units, the "+" column
// moves two units right of the closing mark.
TEST_F(TrimStepTest, MomentaryIsWholeAndToggleLeavesNoStrayLetter) {
    const RunResult r = run_ok(trims_script(), 6);
    const std::string& momentary = r.screens[3];
    EXPECT_TRUE(TextAt(momentary, 16, 2, "Momentary")) << momentary;
    EXPECT_EQ(CellAt(momentary, 34, 2), U']') << momentary;
    const std::string& toggle = r.screens[4];
    EXPECT_EQ(CellAt(toggle, 14, 2), U'[') << toggle;
    EXPECT_TRUE(TextAt(toggle, 16, 2, "Toggle")) << toggle;
    EXPECT_TRUE(Blank(toggle, 28, 34, 2)) << toggle;  // no "y" of "Momentary"
    EXPECT_EQ(CellAt(toggle, 34, 2), U']') << toggle;
    EXPECT_TRUE(TextAt(toggle, 36, 0, "Trim +")) << toggle;
    // The other rows' steps stay at the stated column.
    EXPECT_TRUE(TextAt(toggle, 16, 4, "0.1")) << toggle;
}

// The editor's 18-unit step selector holds every language's values too.
TEST_F(TrimStepTest, TheEditorsStepSelectorHoldsEveryLanguagesValues) {
    for (int lang = 0; lang < 3; lang++) {
        SCOPED_TRACE(lang);
        write("tx.ini", "language=" + std::to_string(lang) + "\n");
        const RunResult trims = run_ok(model_menu(4) + kScreen, 1);
        const auto pairs = use_language(lang, trims.screens[0]);
        auto tr = [&](const std::string& t) { return pairs.count(t) ? pairs.at(t) : t; };
        const RunResult r = run_ok(editor_script(), 5);
        for (int i = 0; i < 4; i++) {
            const std::string& screen = r.screens[1 + i];
            const std::u32string text = U32(tr(kSteps[i]));
            SCOPED_TRACE(kSteps[i]);
            EXPECT_EQ(CellAt(screen, 26, 4), U'[') << screen;
            EXPECT_LE(2 * text.size(), 18u);
            EXPECT_TRUE(TextAt(screen, 28, 4, text)) << screen;
            EXPECT_TRUE(Blank(screen, 28 + 2 * static_cast<int>(text.size()), 46, 4)) << screen;
            EXPECT_EQ(CellAt(screen, 46, 4), U']') << screen;
        }
    }
}

// ---- menus: row numbers from 10 on -------------------------------------------

// The standard-mode model menu has 16 rows: its numbers from "10." on keep a
// blank before the name; the shorter menus keep their names at x 4.
TEST_F(ScreenTest, MenuRowNumbersFromTenOnDoNotRunIntoTheNames) {
    write("models/model1.ini", "name=Std\nmixermode=Standard\ntype=heli\n[radio]\nprotocol=None\n");
    const RunResult r =
        run_ok(std::string(kStart) + kScreen + "press Enter\nwait 300\n" + downs(15) + kScreen, 2);
    EXPECT_TRUE(TextAt(r.screens[0], 0, 2, "1.")) << r.screens[0];
    EXPECT_TRUE(TextAt(r.screens[0], 6, 2, "Model menu")) << r.screens[0];  // marker at 4
    const std::string& menu = r.screens[1];
    const char* const names[] = {"Swash",           "Fail-safe",        "Switch assignment",
                                 "Timers",          "Telemetry config", "Datalog",
                                 "Main page config"};
    // Rows 5 to 16 are shown; row 10 is on line 12.
    for (int row = 10; row <= 16; row++) {
        SCOPED_TRACE(row);
        const int y = 2 + 2 * (row - 5);
        EXPECT_TRUE(TextAt(menu, 0, y, std::to_string(row) + ".")) << menu;
        const int name_x = Find(menu, y, U32(names[row - 10])[0], 6);
        EXPECT_GE(name_x, 6) << menu;
        EXPECT_TRUE(TextAt(menu, name_x, y, names[row - 10])) << menu;
    }
    // Single-digit rows line up with them.
    EXPECT_TRUE(TextAt(menu, 0, 10, "9.")) << menu;
    EXPECT_TRUE(TextAt(menu, 6, 10, "Gyro sense")) << menu;
}

TEST_F(ScreenTest, ShortMenusKeepTheirNamesAtXFour) {
    const RunResult r = run_ok(std::string(kStart) + "press Enter\nwait 300\n" + kScreen, 1);
    const std::string& menu = r.screens[0];
    EXPECT_TRUE(TextAt(menu, 0, 4, "2.")) << menu;
    EXPECT_TRUE(TextAt(menu, 4, 4, "Mixer")) << menu;
}

// ---- mixer list and editor: 9-character virtual channel names ----------------

constexpr const char* kLongName = "ABCDEFGHI";  // the longest a virtual channel takes

std::string long_name_model() {
    return std::string(
               "name=Long\nmixermode=Advanced\ntype=plane\n[radio]\nprotocol=None\nnum_channels=4\n\n"
               "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n\n"
               "[channel2]\ntemplate=simple\n[mixer]\nsrc=") +
           "Virt1\ndest=Ch2\n\n[virtchan1]\nname=" + kLongName +
           "\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Virt1\n";
}

// Mixer list: Down walks name, template, next name... Virt1 is row 4.
std::string mixer_list() { return model_menu(1); }

TEST_F(ScreenTest, ALongVirtualChannelNameMovesTheMixerColumnsInsteadOfRunningIntoThem) {
    write("models/model1.ini", long_name_model());
    const RunResult r = run_ok(mixer_list() + kScreen + downs(8) + kScreen, 2);
    const std::string& list = r.screens[0];
    // Line 10: Virt1, unselected; its template and source beyond the name.
    EXPECT_TRUE(TextAt(list, 0, 10, kLongName)) << list;
    const int tmpl_x = Find(list, 10, U'S', 18);
    EXPECT_GE(tmpl_x, 20) << list;  // past the name and a selected name's marker
    EXPECT_TRUE(TextAt(list, tmpl_x, 10, "Simple")) << list;
    EXPECT_TRUE(TextAt(list, tmpl_x + 18, 10, "ELE")) << list;
    // Every row's columns line up with it; Ch2's source is the long name.
    EXPECT_TRUE(TextAt(list, tmpl_x, 2, "Simple")) << list;
    EXPECT_TRUE(TextAt(list, tmpl_x + 18, 2, "AIL")) << list;
    EXPECT_TRUE(TextAt(list, tmpl_x + 18, 4, kLongName)) << list;
    EXPECT_TRUE(TextAt(list, tmpl_x, 6, "None")) << list;
    // Selected, the marker in front still leaves the template column clear.
    const std::string& selected = r.screens[1];
    EXPECT_EQ(CellAt(selected, 0, 10), U'▶') << selected;
    EXPECT_TRUE(TextAt(selected, 2, 10, kLongName)) << selected;
    EXPECT_TRUE(Blank(selected, 20, tmpl_x, 10)) << selected;
    EXPECT_TRUE(TextAt(selected, tmpl_x, 10, "Simple")) << selected;
}

TEST_F(ScreenTest, ShortNamesKeepTheMixerListsStatedColumns) {
    const RunResult r = run_ok(mixer_list() + kScreen, 1);
    const std::string& list = r.screens[0];
    EXPECT_TRUE(TextAt(list, 16, 2, "Simple")) << list;
    EXPECT_TRUE(TextAt(list, 34, 2, "AIL")) << list;
    EXPECT_TRUE(TextAt(list, 0, 18, "Virt1")) << list;
    EXPECT_TRUE(TextAt(list, 16, 18, "None")) << list;
}

// The editor's title: the whole name, then the template selector's marks.
TEST_F(ScreenTest, TheMixerEditorTitleShowsALongNameWhole) {
    write("models/model1.ini", long_name_model());
    const RunResult r = run_ok(mixer_list() + downs(9) + "press Enter\nwait 300\n" + kScreen, 1);
    const std::string& editor = r.screens[0];
    EXPECT_TRUE(TextAt(editor, 2, 0, kLongName)) << editor;
    const int open = Find(editor, 0, U'[', 2);
    EXPECT_GE(open, 20) << editor;
    EXPECT_TRUE(TextAt(editor, open + 2, 0, "Simple")) << editor;
    EXPECT_EQ(CellAt(editor, open + 18, 0), U']') << editor;
    EXPECT_TRUE(TextAt(editor, 54, 0, "Save")) << editor;
    // A short name keeps the selector at x 20.
    const RunResult r1 = run_ok(mixer_list() + "press Down\npress Enter\nwait 300\n" + kScreen, 1);
    const std::string& ch1 = r1.screens[0];
    EXPECT_TRUE(TextAt(ch1, 2, 0, "Ch1")) << ch1;
    EXPECT_EQ(CellAt(ch1, 18, 0), U'[') << ch1;
    EXPECT_TRUE(TextAt(ch1, 20, 0, "Simple")) << ch1;
}

}  // namespace
}  // namespace screens
