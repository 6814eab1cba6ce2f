// "Mixer": every output channel (up to num_channels) and the ten virtual
// channels with their template and main source. From here the limits and
// mixer editors open, virtual channels are renamed and channels reordered.
#include <cstring>

#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "pages/list_screen.h"
#include "pages/mixer/mixer_page.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"
#include "pages/reorder_page.h"

namespace {
constexpr int VIRTNAME_MAX = 9;
constexpr uint16_t TEMPLATE_X = 16;  // after a 14-unit name column
constexpr uint16_t COLUMN_W = 16;    // template and source
constexpr uint16_t COLUMN_GAP = 2;   // room for the template button's marker

// The name is a button, but the swash inputs cannot be renamed.
union NameCell {
    GuiButton button;
    GuiLabel label;
};

struct ListObjs {
    GuiScrollable list;
    NameCell name[LIST_LINES];
    GuiButton tmpl[LIST_LINES];
    GuiLabel source[LIST_LINES];
};

struct KeyboardObjs {
    GuiKeyboard keyboard;
};

int current_selected;  // row offset, kept across visits
uint16_t template_x;   // the template column, moved right by a long name
char source_text[24];

ListObjs& objs() { return PAGE_Objs<ListObjs>(); }

int num_rows() { return MIXPAGE_NumOutputs() + NUM_VIRT_CHANNELS; }

int row_slot(int row) {
    const int outputs = MIXPAGE_NumOutputs();
    return row < outputs ? row : row + NUM_OUT_CHANNELS - outputs;
}

bool is_swash_input(int slot) {
    return slot >= NUM_OUT_CHANNELS && slot < NUM_OUT_CHANNELS + 3 && Model.type == MODELTYPE_HELI &&
           MIXPAGE_HasCyclic();
}

// The template column starts where no name of the list reaches it, marker
// of a selected name included: at its usual place unless a long virtual
// channel name needs more room. Every row uses it, so the columns stay
// aligned while the list scrolls.
uint16_t template_column(unsigned font) {
    const uint16_t marker = PAGE_MarkerWidth(font);
    uint16_t x = TEMPLATE_X;
    for (int row = 0; row < num_rows(); row++) {
        const int slot = row_slot(row);
        uint16_t w = PAGE_TextWidth(MIXPAGE_ChanNameProtoCB(nullptr, PAGE_IntData(slot)), font);
        if (!is_swash_input(slot)) w = static_cast<uint16_t>(w + marker);
        if (w > x) x = w;
    }
    return x;
}

void remember_row() {
    if (MIXPAGE_State().screen == MixScreen::List) LISTSCREEN_RememberRow(&objs().list, &current_selected);
}

// ---- renaming a virtual channel -------------------------------------------------
void keyboard_done_cb(GuiObject* obj, void*) {
    MixerPage& st = MIXPAGE_State();
    GUI_RemoveObj(obj);
    // Exit leaves the old name.
    if (st.kb_result == 1) {
        char* name = Model.virtname[st.ed.channel - NUM_OUT_CHANNELS];
        memset(name, 0, sizeof(Model.virtname[0]));
        strlcpy(name, st.kb_text, sizeof(Model.virtname[0]));
    }
    MIXPAGE_ShowList();
}

void rename(int slot) {
    MixerPage& st = MIXPAGE_State();
    remember_row();
    st.screen = MixScreen::Other;
    st.ed.channel = static_cast<uint8_t>(slot);
    const int v = slot - NUM_OUT_CHANNELS;
    memset(st.kb_text, 0, sizeof(st.kb_text));
    // A full stored name has no terminator.
    memcpy(st.kb_text, Model.virtname[v], VIRTNAME_MAX);
    if (!st.kb_text[0]) tfp_snprintf(st.kb_text, sizeof(st.kb_text), "%s%d", _tr("Virt"), v + 1);
    st.kb_result = 0;
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    KeyboardObjs& kb = PAGE_ClearObjs<KeyboardObjs>();
    GUI_CreateKeyboard(&kb.keyboard, KEYBOARD_ALPHA, st.kb_text, VIRTNAME_MAX, keyboard_done_cb,
                       &st.kb_result);
}

// ---- reordering channels -----------------------------------------------------------
const char* reorder_name_cb(uint8_t item) {
    if (item == 0 || item > NUM_CHANNELS) return "";
    return MIXPAGE_ChanNameProtoCB(nullptr, PAGE_IntData(item - 1));
}

// Entry j of `list` names the old slot that moves to slot j.
void apply_order(const uint8_t* list) {
    Mixer lines[NUM_MIXERS] = {};
    unsigned n = 0;
    for (int j = 0; j < NUM_CHANNELS; j++) {
        const int old = list[j] >= 1 && list[j] <= NUM_CHANNELS ? list[j] - 1 : -1;
        if (old < 0) continue;
        for (const Mixer& m : Model.mixers) {
            if (m.src == 0) break;
            if (m.dest != old) continue;
            // Copies of a slot could exceed the list: then nothing moves.
            if (n == static_cast<unsigned>(NUM_MIXERS)) return;
            lines[n] = m;
            lines[n++].dest = static_cast<uint8_t>(j);
        }
    }
    uint8_t templates[NUM_CHANNELS];
    Limit limits[NUM_OUT_CHANNELS];
    memcpy(templates, Model.templates, sizeof(templates));
    memcpy(limits, Model.limits, sizeof(limits));
    for (int j = 0; j < NUM_CHANNELS; j++) {
        const int old = list[j] >= 1 && list[j] <= NUM_CHANNELS ? list[j] - 1 : -1;
        Model.templates[j] = old < 0 ? static_cast<uint8_t>(MIXERTEMPLATE_NONE) : templates[old];
        if (j >= NUM_OUT_CHANNELS) continue;
        if (old >= 0 && old < NUM_OUT_CHANNELS) {
            Model.limits[j] = limits[old];
        } else {
            Model.limits[j] = Limit{};
            MIXER_SetDefaultLimit(&Model.limits[j]);
        }
    }
    memcpy(Model.mixers, lines, sizeof(lines));
    MIXER_SetMixers(nullptr, 0);
}

void reorder_done_cb(uint8_t* list) {
    if (list)
        apply_order(list);
    else
        MIXPAGE_ShowList();
}

// The slot of the selected row (the first one when none is).
int selected_slot() {
    ListObjs& gui = objs();
    GuiObject* sel = GUI_GetSelected();
    for (int rel = 0; rel < GUI_ScrollableVisibleRows(&gui.list); rel++)
        if (sel == &gui.name[rel].button || sel == &gui.tmpl[rel])
            return row_slot(LISTSCREEN_Row(&gui.list, rel));
    return 0;
}

void reorder() {
    MixerPage& st = MIXPAGE_State();
    remember_row();
    const int slot = selected_slot();
    st.screen = MixScreen::Other;
    PAGE_ShowReorderList(st.order, NUM_CHANNELS, static_cast<uint8_t>(slot), 0, reorder_name_cb,
                         reorder_done_cb);
}

// ---- the list ----------------------------------------------------------------------
void name_press_cb(GuiObject*, const void* data) {
    const int slot = PAGE_DataInt(data);
    if (slot < NUM_OUT_CHANNELS) {
        remember_row();
        MIXPAGE_EditLimits(static_cast<unsigned>(slot));
    } else {
        rename(slot);
    }
}

const char* template_cb(GuiObject*, const void* data) {
    return MIXER_TemplateName(MIXER_GetTemplate(static_cast<unsigned>(PAGE_DataInt(data))));
}

void template_press_cb(GuiObject*, const void* data) {
    remember_row();
    MIXPAGE_EditMixers(static_cast<unsigned>(PAGE_DataInt(data)));
}

const char* source_cb(GuiObject*, const void* data) {
    Mixer first;
    if (MIXER_GetMixers(static_cast<unsigned>(PAGE_DataInt(data)), &first, 1) == 0) return "";
    if (first.curve.type == CURVE_FIXED) return "";
    return INPUT_SourceName(source_text, first.src);
}

int row_cb(int absrow, int relrow, int y, void*) {
    ListObjs& gui = objs();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    const int slot = row_slot(absrow);
    const void* data = PAGE_IntData(slot);
    const uint16_t name_w = static_cast<uint16_t>(template_x - COLUMN_GAP);
    int selectable = 1;
    if (is_swash_input(slot)) {
        GUI_CreateLabelBox(&gui.name[relrow].label, 0, y, name_w, 2, &plain, MIXPAGE_ChanNameProtoCB, nullptr,
                           data);
    } else {
        GUI_CreateButtonPlateText(&gui.name[relrow].button, 0, y, name_w, 2, &plain, MIXPAGE_ChanNameProtoCB,
                                  name_press_cb, data);
        selectable++;
    }
    GUI_CreateButtonPlateText(&gui.tmpl[relrow], template_x, y, COLUMN_W, 2, &plain, template_cb,
                              template_press_cb, data);
    GUI_CreateLabelBox(&gui.source[relrow], static_cast<uint16_t>(template_x + COLUMN_W + COLUMN_GAP), y,
                       COLUMN_W, 2, &plain, source_cb, nullptr, data);
    return selectable;
}

GuiObject* getobj_cb(int relrow, int col, void*) {
    ListObjs& gui = objs();
    GuiObject* name = &gui.name[relrow].button;
    if (col == 0 && name->type == GuiType::Button) return name;
    return &gui.tmpl[relrow];
}

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    if ((flags & BUTTON_LONGPRESS) && PAGE_IsButton(buttons, BUT_RIGHT)) {
        reorder();
        return 1;
    }
    return 0;
}
}  // namespace

void MIXPAGE_Init() { current_selected = 0; }

void MIXPAGE_ShowList() { PAGE_MixerInit(0); }

void PAGE_MixerInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(action_cb);
    PAGE_RemoveAllObjects();
    MixerPage& st = PAGE_ClearMem<MixerPage>();
    st.screen = MixScreen::List;
    PAGE_ShowHeader(_tr("Mixer    Reorder:Hold R+"));
    ListObjs& gui = PAGE_ClearObjs<ListObjs>();
    template_x = template_column(PAGE_ThemeLabel(DEFAULT_FONT_INDEX).font);
    LISTSCREEN_Create(&gui.list, 2, num_rows(), row_cb, getobj_cb, nullptr, current_selected);
}

void PAGE_MixerEvent() {
    switch (MIXPAGE_State().screen) {
        case MixScreen::Limits: MIXPAGE_LimitsEvent(); break;
        case MixScreen::Editor: MIXPAGE_EditorEvent(); break;
        default: break;
    }
}

void PAGE_MixerExit() { remember_row(); }
