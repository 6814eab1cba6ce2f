// "Channel monitor": two items per row, the source's name and its value in
// percent; Right shows the inputs, Left the mixer outputs again.
#include "pages/chantest_page.h"

#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "model/sources.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
// Every item either view can list: the 26 channel slots, or up to 8 PPM
// inputs and the 22 inputs.
constexpr int MAX_ITEMS = MAX_PPM_IN_CHANNELS + NUM_INPUTS;
// collect_items fills source[] with the channels without a bounds check and relies on this.
static_assert(MAX_ITEMS >= NUM_CHANNELS);
constexpr int ITEMS_PER_ROW = 2;
constexpr uint16_t ITEM_X[ITEMS_PER_ROW] = {2, 30};
constexpr uint16_t VALUE_DX = 16;

struct ChantestObjs {
    GuiScrollable list;
    GuiLabel arrow;
    GuiLabel name[LIST_LINES][ITEMS_PER_ROW];
    GuiLabel value[LIST_LINES][ITEMS_PER_ROW];
};

// `last` is what the value labels draw from, not the live value; PAGE_ChantestEvent keeps it
// current. `back` is set only when the monitor was opened through PAGE_ChantestModal, and decides
// where EXIT leads.
struct ChantestState {
    uint8_t kind;
    uint8_t num_items;
    uint8_t source[MAX_ITEMS];  // source number of each item
    int16_t last[MAX_ITEMS];    // value last shown, percent
    uint8_t opened_with;        // the page's positive argument, else 0
    void (*back)(int);
    int back_argument;
};

// One buffer for all names: a text stands until the next name_cb call.
char name_text[24];

ChantestObjs& objs() { return PAGE_Objs<ChantestObjs>(); }
ChantestState& state() { return PAGE_Mem<ChantestState>(); }

// Channel slots are read from Channels, other sources from raw. Both are divided by 100 and cut
// towards zero: 10000 gives 100, -150 gives -1.
int16_t current_value(unsigned src) {
    if (src >= static_cast<unsigned>(SRC_FIRST_CHANNEL) && src < static_cast<unsigned>(SRC_FIRST_VIRT))
        return static_cast<int16_t>(Channels[src - SRC_FIRST_CHANNEL] / 100);
    return static_cast<int16_t>(raw[src] / 100);
}

void collect_items(ChantestState& st) {
    st.num_items = 0;
    if (st.kind == CHANTEST_STICK_INPUT) {
        if (PPMIN_Mode(Model.ppm_in_setup) == PPM_IN_SOURCE) {
            int n = PPMIN_NumChannels(Model.ppm_in_setup);
            // Keeps the list within MAX_ITEMS, which allows for this many PPM inputs plus
            // NUM_INPUTS.
            if (n > MAX_PPM_IN_CHANNELS) n = MAX_PPM_IN_CHANNELS;
            for (int i = 0; i < n; i++) st.source[st.num_items++] = static_cast<uint8_t>(SRC_FIRST_PPM + i);
        }
        // Bit i of ignore_src belongs to input i, so bit 0 is not used here.
        for (int i = 1; i <= NUM_INPUTS; i++)
            if (!(Transmitter.ignore_src & (1u << i))) st.source[st.num_items++] = static_cast<uint8_t>(i);
    } else {
        for (int slot = 0; slot < NUM_CHANNELS; slot++)
            if (Model.templates[slot])
                st.source[st.num_items++] = static_cast<uint8_t>(SRC_FIRST_CHANNEL + slot);
    }
    // Filled at once, so the first drawing has values and the next event redraws just what has
    // changed since.
    for (int i = 0; i < st.num_items; i++) st.last[i] = current_value(st.source[i]);
}

const char* name_cb(GuiObject*, const void* data) {
    return INPUT_SourceName(name_text, state().source[PAGE_DataInt(data)]);
}

const char* value_cb(GuiObject*, const void* data) {
    return LISTSCREEN_Format("%d", state().last[PAGE_DataInt(data)]);
}

// absrow chooses the data and relrow the label objects, which are reused as the list scrolls. The
// item number travels as callback data: row 2, column 1 is item 5.
int row_cb(int absrow, int relrow, int y, void*) {
    ChantestObjs& gui = objs();
    const ChantestState& st = state();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const LabelDesc micro = PAGE_ThemeLabel(MICRO_FONT);
    for (int col = 0; col < ITEMS_PER_ROW; col++) {
        const int item = absrow * ITEMS_PER_ROW + col;
        // With an odd number of items the last row has a left item only; its right labels are not
        // created.
        if (item >= st.num_items) break;
        const uint16_t x = ITEM_X[col];
        GUI_CreateLabelBox(&gui.name[relrow][col], x, y, 14, 2, &plain, name_cb, nullptr, PAGE_IntData(item));
        GUI_CreateLabelBox(&gui.value[relrow][col], x + VALUE_DX, y, 10, 2, &micro, value_cb, nullptr,
                           PAGE_IntData(item));
    }
    return 0;  // nothing selectable: Up and Down scroll row by row
}

// Builds either view from scratch. The kind must be set before collect_items reads it, and the
// items must be there before the scrollable is created, since its row count and row_cb depend on
// them.
void show(uint8_t kind) {
    ChantestState& st = state();
    PAGE_RemoveAllObjects();
    st.kind = kind;
    ChantestObjs& gui = PAGE_ClearObjs<ChantestObjs>();
    PAGE_ShowHeader(kind == CHANTEST_STICK_INPUT ? _tr("Stick input") : _tr("Mixer output"));
    collect_items(st);
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.arrow, 62, 0, 4, 2, &plain, nullptr, nullptr,
                       kind == CHANTEST_STICK_INPUT ? "<-" : "->");
    // Rounds up to whole rows: 5 items give (5 + 1) / 2 = 3.
    GUI_CreateScrollable(&gui.list, LIST_X, LIST_Y, LIST_W, LIST_H, 2, (st.num_items + 1) / ITEMS_PER_ROW,
                         row_cb, nullptr, nullptr, nullptr);
}

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (!(flags & BUTTON_PRESS) || (flags & (BUTTON_RELEASE | BUTTON_LONGPRESS))) return 1;
    ChantestState& st = state();
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        if (st.back) {
            // Copied and cleared before the call, because the callback may open a page that takes
            // over the page memory `st` lies in. The monitor's objects are removed first for the
            // same reason.
            void (*back)(int) = st.back;
            st.back = nullptr;
            PAGE_SetModal(0);
            PAGE_RemoveAllObjects();
            back(st.back_argument);
        } else {
            // Opened with CHANTEST_BUTTONS, the page returns to the transmitter configuration,
            // otherwise to the menu.
            PAGE_ChangeByID(st.opened_with == CHANTEST_BUTTONS ? PAGEID_TXCFG : PAGEID_MENU, -1);
        }
        return 1;
    }
    // Nothing in the list is selectable: Up and Down move the view a row.
    GuiScrollable& list = objs().list;
    const int first = GUI_ScrollableCurrentRow(&list);
    if (PAGE_IsButton(buttons, BUT_DOWN)) {
        // Stops once the last row is in view. The offset is the row number times 256, so this
        // moves by one whole row.
        if (first + GUI_ScrollableVisibleRows(&list) < list.item_count)
            GUI_ShowScrollableRowOffset(&list, (first + 1) * 256);
        return 1;
    }
    if (PAGE_IsButton(buttons, BUT_UP)) {
        if (first > 0) GUI_ShowScrollableRowOffset(&list, (first - 1) * 256);
        return 1;
    }
    // Right acts only in the output view and Left only in the input view; otherwise the press is
    // reported as not handled.
    if (PAGE_IsButton(buttons, BUT_RIGHT) && st.kind == CHANTEST_MIXER_OUTPUT) {
        show(CHANTEST_STICK_INPUT);
        return 1;
    }
    if (PAGE_IsButton(buttons, BUT_LEFT) && st.kind == CHANTEST_STICK_INPUT) {
        show(CHANTEST_MIXER_OUTPUT);
        return 1;
    }
    return 0;
}
}  // namespace

void PAGE_ChantestInit(int8_t argument) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(action_cb);
    ChantestState& st = PAGE_ClearMem<ChantestState>();
    // Negative arguments become 0, so EXIT then leads to the menu.
    st.opened_with = argument > 0 ? static_cast<uint8_t>(argument) : 0;
    // Only the inputs have a view of their own; the button test does nothing here.
    show(argument == CHANTEST_STICK_INPUT ? CHANTEST_STICK_INPUT : CHANTEST_MIXER_OUTPUT);
}

// Lends the monitor to another page: EXIT calls `back` with `argument` instead of changing the
// page by number. It starts with the mixer outputs; Right and Left work as usual.
void PAGE_ChantestModal(void (*back)(int argument), int argument) {
    PAGE_SetModal(1);
    PAGE_SetActionCB(action_cb);
    ChantestState& st = PAGE_ClearMem<ChantestState>();
    st.back = back;
    st.back_argument = argument;
    show(CHANTEST_MIXER_OUTPUT);
}

// Compares whole percents, so a smaller movement causes no redraw.
void PAGE_ChantestEvent() {
    ChantestState& st = state();
    ChantestObjs& gui = objs();
    for (int i = 0; i < st.num_items; i++) {
        const int16_t v = current_value(st.source[i]);
        if (v == st.last[i]) continue;
        // Stored before the visibility test, so an item scrolled into view later shows its present
        // value.
        st.last[i] = v;
        int rel;
        if (!LISTSCREEN_RowShown(&gui.list, i / ITEMS_PER_ROW, &rel)) continue;
        // Item 5 is row 2, column 1; rel is that row's place among the visible ones.
        _GUI_Redraw(&gui.name[rel][i % ITEMS_PER_ROW]);
        _GUI_Redraw(&gui.value[rel][i % ITEMS_PER_ROW]);
    }
}

// No button test runs on this transmitter, so there is no handler to remove.
void PAGE_ChantestExit() {}
