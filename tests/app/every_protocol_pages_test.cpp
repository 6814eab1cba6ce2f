// Every protocol with a handler, set up with the buttons as a user would:
// stepped to on the model page's protocol selector, its default channel count
// shown, its options listed on the options page and one of them changed,
// binding started from the bind button where it binds on request, and the
// model saved at power-off naming the protocol and its options. Rows that
// gain a handler later are covered without touching this file.
#include <algorithm>
#include <string>
#include <vector>

#include "pages/model_page.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "tests/app/firmware_run.h"
#include "tests/pages/screen_runner.h"
#include "tests/support/screen_cells.h"

namespace pagetest {
namespace {

// Protocols whose binding, as they are specified, sends bind packets without
// raising the binding indication: the bind button only restarts them.
constexpr int kBindsWithoutIndication[] = {PROTOCOL_SKYARTEC};

// Rows of the model page and columns of its controls.
constexpr int kProtocolRow = 7;
constexpr int kChannelsRow = 9;
constexpr int kRowsAboveProtocol = 7;

// The text drawn in cells [x, x + w) of line y: default-font characters take
// two cells each, so every second cell of the trimmed run is a character.
std::string CellText(const std::string& screen, int y, int x, int w) {
    const std::u32string line = txtest::CellLine(screen, y);
    std::u32string run = line.substr(std::min<size_t>(x, line.size()), w);
    const size_t first = run.find_first_not_of(U' ');
    if (first == std::u32string::npos) return "";
    run = run.substr(first, run.find_last_not_of(U' ') - first + 1);
    std::string out;
    for (size_t i = 0; i < run.size(); i += 2) out += run[i] < 0x80 ? static_cast<char>(run[i]) : '?';
    return out;
}
// Model page: row r's label/selector area and its right-hand control.
std::string ModelRowLeft(const std::string& s, int row) { return CellText(s, 2 + 2 * row, 2, 22); }
std::string ModelRowRight(const std::string& s, int row) { return CellText(s, 2 + 2 * row, 28, 28); }
// Options page: option i's label and its selector (brackets of the selected
// one sit just outside the selector).
std::string OptionLabel(const std::string& s, int i) { return CellText(s, 2 + 2 * i, 0, 26); }
std::string OptionValue(const std::string& s, int i) { return CellText(s, 2 + 2 * i, 28, 22); }

std::string OptionText(const ProtoOptionInfo& info, int v) {
    if (info.numeric) return std::to_string(v);
    return v >= 0 && v < info.count ? info.values[v] : "?";
}

struct OptionPlan {
    std::string name;
    int value;          // right after the protocol is chosen
    std::string shown;  // its text
};

// What the screens should show, worked out from the protocol's own answers
// in the state choosing it on the page leaves: every option 0 (as repaired by
// the handler when its table is fetched), no fixed ID.
struct Plan {
    std::string name;
    int channels = 0;
    std::vector<OptionPlan> options;
    int changed = -1;  // the first option that Right can step, or -1
    int changed_to = 0;
    std::string changed_text;
    bool binds_on_request = false;  // after the change
    bool indicates_binding = true;
};

Plan PlanFor(int p) {
    const ProtoHandler cmds = PROTOCOL_Row(p).cmds;
    Plan plan;
    plan.name = ProtocolNames[p];
    // Handlers shared by several rows answer by Model.protocol.
    Model.protocol = p;
    Model.fixed_id = 0;
    for (int16_t& o : Model.protocol_opts) o = 0;
    plan.channels = std::min<int>(static_cast<int>(cmds(CMD_DEFAULT_NUM_CHANNELS)), NUM_OUT_CHANNELS);
    const auto table = reinterpret_cast<ProtoOptionTable>(cmds(CMD_GET_OPTIONS));
    const int count = std::min(PROTOCOL_OptionCount(table), NUM_PROTO_OPTS);
    for (int i = 0; i < count; i++) {
        ProtoOptionInfo info;
        if (!PROTOCOL_OptionInfo(table, i, &info)) break;
        const int v = PROTOCOL_ClampOption(table, i, Model.protocol_opts[i]);
        plan.options.push_back({info.name, v, OptionText(info, v)});
        if (plan.changed < 0 && v < info.max) {
            plan.changed = i;
            plan.changed_to = info.numeric ? std::min(v + info.step, info.max) : v + 1;
            plan.changed_text = OptionText(info, plan.changed_to);
        }
    }
    if (plan.changed >= 0) Model.protocol_opts[plan.changed] = static_cast<int16_t>(plan.changed_to);
    plan.binds_on_request = cmds(CMD_AUTOBIND_ENABLED) == 0;
    plan.indicates_binding = std::find(std::begin(kBindsWithoutIndication), std::end(kBindsWithoutIndication),
                                       p) == std::end(kBindsWithoutIndication);
    return plan;
}

// What the firmware held at points of the run.
struct Seen {
    int protocol = -1, channels = -1;
    int option_before = 0, option_after = 0;
    int binds_on_request = -1;
    std::vector<int> options;  // right after the protocol is chosen
    bool binding = false, dialog = false, started = false;
    bool binding_at_shot = false;
    int binding_after_ok = 0;
};

class EveryProtocolOnThePages : public FirmwareTest, public ::testing::WithParamInterface<int> {
protected:
    // Enter, as a user answers a dialog, only when one is up: a binding that
    // ends by itself, or never starts, leaves nothing to answer.
    void AnswerDialog() {
        Do([] { EMU_SetButton(BUT_ENTER - 1, PAGE_DialogVisible()); }, 100);
        Release(BUT_ENTER);
    }
};

TEST_P(EveryProtocolOnThePages, ChosenSetUpBoundAndSavedWithTheButtons) {
    const int p = GetParam();
    const Plan plan = PlanFor(p);
    Seen seen;

    // Main page -> main menu -> model menu -> "Model setup" -> protocol row;
    // the model starts on "None", the first value of the selector.
    Boot();
    Press({BUT_ENTER, BUT_ENTER, BUT_ENTER});
    for (int i = 0; i < kRowsAboveProtocol; i++) Press(BUT_DOWN);
    for (int i = 0; i < p; i++) Press(BUT_RIGHT);
    // Screens are kept in the order they are taken; each take() answers its index.
    size_t taken = 0;
    auto take = [&] {
        Shot();
        return taken++;
    };
    const size_t chosen = take();
    Do([&] {
        seen.protocol = Model.protocol;
        seen.channels = Model.num_channels;
    });
    // What the page shows is what the model holds (and what the protocol uses).
    Do([&] { seen.options.assign(Model.protocol_opts, Model.protocol_opts + plan.options.size()); });
    size_t options_shot = 0, changed_shot = 0;
    if (!plan.options.empty()) {
        Press(BUT_ENTER);
        options_shot = take();
        if (plan.changed >= 0) {
            for (int i = 0; i < plan.changed; i++) Press(BUT_DOWN);
            Do([&] { seen.option_before = Model.protocol_opts[plan.changed]; });
            Press(BUT_RIGHT);
            // A protocol that restarts on an option change may start binding
            // (DEVO without a fixed ID): its dialog is answered as a user would.
            AnswerDialog();
            changed_shot = take();
            Do([&] { seen.option_after = Model.protocol_opts[plan.changed]; });
        }
        Press(BUT_EXIT);
    }
    const size_t back = take();
    Do([&] { seen.binds_on_request = PROTOCOL_AutoBindEnabled() == 0; });
    size_t bind_shot = 0, after_ok_shot = 0;
    if (plan.binds_on_request) {
        Press(BUT_DOWN);  // the "Bind" button beside the selector
        Hold(BUT_ENTER);
        // Binding may end by itself within a few ms (a chip that answers the
        // bind packet at once), so the indication is watched ms by ms.
        for (int ms = 0; ms < 250; ms++) {
            if (ms == 100) Release(BUT_ENTER, 0);
            Do(
                [&] {
                    seen.binding |= PROTOCOL_Binding() != 0;
                    seen.dialog |= PAGE_DialogVisible();
                    seen.started |= (PROTOCOL_State() & PROTO_STATE_STARTED) != 0;
                },
                1);
        }
        bind_shot = take();
        Do([&] { seen.binding_at_shot = PROTOCOL_Binding() != 0; });
        AnswerDialog();  // "Ok" ends binding
        after_ok_shot = take();
        Do([&] { seen.binding_after_ok = PROTOCOL_Binding(); });
    }
    PowerOff();
    ASSERT_TRUE(Run()) << plan.name << ": no shutdown\n" << LastScreen();

    // The protocol chosen, shown by name, with its default channel count.
    const std::string& page = screens.at(chosen);
    EXPECT_EQ(seen.protocol, p);
    EXPECT_EQ(ModelRowLeft(page, kProtocolRow), plan.name) << page;
    EXPECT_EQ(seen.channels, plan.channels) << plan.name;
    EXPECT_EQ(ModelRowRight(page, kChannelsRow), std::to_string(plan.channels)) << page;

    // Its options: every name and current value, then one changed.
    if (options_shot) {
        const std::string& opts = screens.at(options_shot);
        EXPECT_EQ(CellText(opts, 0, 0, 66), plan.name) << opts;
        for (size_t i = 0; i < plan.options.size(); i++) {
            EXPECT_EQ(OptionLabel(opts, static_cast<int>(i)), plan.options[i].name) << opts;
            EXPECT_EQ(OptionValue(opts, static_cast<int>(i)), plan.options[i].shown)
                << plan.name << " option " << plan.options[i].name << "\n"
                << opts;
        }
        EXPECT_EQ(OptionLabel(opts, static_cast<int>(plan.options.size())), "") << "a row too many\n" << opts;
        std::vector<int> shown;
        for (const OptionPlan& o : plan.options) shown.push_back(o.value);
        EXPECT_EQ(seen.options, shown) << plan.name << ": the model holds other values than shown";
    }
    if (changed_shot) {
        const std::string& changed = screens.at(changed_shot);
        EXPECT_EQ(OptionValue(changed, plan.changed), plan.changed_text) << changed;
        EXPECT_EQ(seen.option_after, plan.changed_to) << plan.name << " " << plan.options[plan.changed].name;
        EXPECT_NE(seen.option_after, seen.option_before);
    }

    // Back on the model page, the bind button says what it will do.
    const std::string& model_page = screens.at(back);
    EXPECT_EQ(CellText(model_page, 0, 0, 66), "Model setup") << model_page;
    EXPECT_EQ(seen.binds_on_request, plan.binds_on_request ? 1 : 0) << plan.name;
    EXPECT_NE(ModelRowRight(model_page, kProtocolRow).find(plan.binds_on_request ? "Bind" : "Re-Init"),
              std::string::npos)
        << model_page;

    if (bind_shot && plan.indicates_binding) {
        const std::string& dialog = screens.at(bind_shot);
        EXPECT_TRUE(seen.binding) << plan.name << ": the bind button started no binding";
        EXPECT_TRUE(seen.dialog) << plan.name << ": no binding dialog";
        // Binding that is over before the next redraw (one bind packet) never
        // shows its box; one still running is on screen.
        if (seen.binding_at_shot) {
            EXPECT_TRUE(ScreenHas(dialog, "Binding Model1...")) << dialog;
            EXPECT_TRUE(ScreenHas(dialog, "Press ENT to stop")) << dialog;
        }
        EXPECT_EQ(seen.binding_after_ok, 0) << plan.name << ": Ok did not end binding";
        EXPECT_FALSE(ScreenHas(screens.at(after_ok_shot), "Binding")) << screens.at(after_ok_shot);
        EXPECT_TRUE(ScreenHas(screens.at(after_ok_shot), "Fixed ID")) << screens.at(after_ok_shot);
    } else if (bind_shot) {
        EXPECT_FALSE(seen.dialog) << plan.name;
        EXPECT_TRUE(seen.started) << plan.name << ": the bind button did not start it";
    }

    // The saved model names the protocol and every option as shown, with
    // the changed one at its new value.
    const std::string file = files.Read("models/model1.ini");
    EXPECT_EQ(screens::ini_value(file, "radio", "protocol"), plan.name) << file;
    EXPECT_EQ(screens::ini_value(file, "radio", "num_channels"), std::to_string(plan.channels)) << file;
    for (size_t i = 0; i < plan.options.size(); i++) {
        // iNAV and Bugs3Mini keep what they learn at binding (an address, the
        // receiver's id) in options of their own: after a bind those hold it.
        const std::string name = plan.options[i].name;
        if ((p == PROTOCOL_INAV && name.rfind("RxTx Addr", 0) == 0) ||
            (p == PROTOCOL_BUGS3MINI && name == "RX Id"))
            continue;
        const std::string want =
            static_cast<int>(i) == plan.changed ? plan.changed_text : plan.options[i].shown;
        EXPECT_EQ(screens::ini_value(file, "protocol_opts", plan.options[i].name), want)
            << plan.name << " option " << plan.options[i].name << "\n"
            << file;
    }
    if (plan.options.empty()) {
        EXPECT_EQ(file.find("[protocol_opts]"), std::string::npos) << file;
    }
}

std::vector<int> ProtocolsWithHandlers() {
    std::vector<int> v;
    for (int p = 1; p < PROTOCOL_COUNT; p++)
        if (PROTOCOL_Row(p).cmds) v.push_back(p);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Table, EveryProtocolOnThePages, ::testing::ValuesIn(ProtocolsWithHandlers()),
                         [](const auto& info) {
                             std::string s = ProtocolNames[info.param];
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return std::to_string(info.param) + "_" + s;
                         });

}  // namespace
}  // namespace pagetest
