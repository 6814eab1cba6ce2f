// The model page's sub-screens (swash, protocol options, PPM input, video)
// and the video setup page. They share one layout: a list of rows, each a
// label and a selector, shown in place of the model page until Exit.
#include "core/records.h"
#include "core/strings.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "hal/peripherals.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "pages/model_page.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
// Shows a table of SubRow entries as a scrolling list and lets their callbacks edit the global
// Model. An entry function calls begin to clear the page memory and set the header, then fills the
// labels, then calls show with its row table; that order matters because begin wipes the labels.
// row_cb turns each table entry into a label and a selector and hands the row number to the
// callbacks, which is how one callback serves several rows. Exit leads back to the model page, or
// to the menu when the video list runs as a page of its own.
constexpr int MAX_ROWS = 11;
constexpr int LABEL_LEN = 24;

// One line of a screen. value is called with a direction and returns the text to show; a direction
// of 0 asks for the text without a step.
struct SubRow {
    GuiSelectValueCallback value;
    GuiSelectCallback select;      // Enter; or none
    GuiSelectInputCallback input;  // a source picked by moving it; or none
};

struct SubObjs {
    GuiScrollable scrollable;
    GuiLabel label[MAX_ROWS];
    GuiTextSelect sel[MAX_ROWS];
};

// The row table is kept by pointer and so must outlive the screen, as the constant tables below
// do. Header and labels are copied in. text is one scratch buffer for the value callbacks,
// overwritten by the next one that uses it.
struct SubState {
    const SubRow* rows;
    uint8_t count;
    char header[32];
    char labels[MAX_ROWS][LABEL_LEN];
    char text[32];
};

SubState& state() { return PAGE_Mem<SubState>(); }
char* text() { return state().text; }

// One step of a numeric field; the field changes only when the user steps.
template <class T>
int step_field(T& field, int min, int max, int dir, unsigned step, unsigned big_step) {
    bool changed = false;
    const int v = GUI_TextSelectHelper(field, min, max, dir, step, big_step, &changed);
    // With a direction of 0 the stored value stays as it is, even if the value shown differs from
    // it.
    if (dir != 0 && changed) field = static_cast<T>(v);
    return v;
}

const char* number_text(int v) {
    tfp_snprintf(text(), sizeof(state().text), "%d", v);
    return text();
}

const char* source_text(uint8_t src) {
    INPUT_SourceName(text(), src);
    return text();
}

uint8_t step_source(uint8_t& src, int dir) {
    bool changed = false;
    const uint8_t v = INPUT_SelectSource(src, dir, &changed);
    // As in step_field, a plain redraw does not write the source back.
    if (dir != 0) src = v;
    return v;
}

int sub_exit_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ModelInit(-1);
    return 1;
}

int page_exit_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}

// Wide enough for the longest option value a protocol offers ("Bugs3 Mini").
constexpr int SELECT_WIDTH = 22;

int row_cb(int absrow, int relrow, int y, void*) {
    SubObjs& gui = PAGE_Objs<SubObjs>();
    const SubState& st = state();
    const SubRow& row = st.rows[absrow];
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.label[relrow], 0, y, 26, 2, &plain, nullptr, nullptr, st.labels[absrow]);
    // The absolute row number travels as the callback data and is read back with PAGE_DataInt, so
    // callbacks can rely on it when the list is scrolled.
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    // An input callback selects the source widget, which can also be set by moving the wanted
    // control.
    if (row.input)
        GUI_CreateTextSourcePlate(&gui.sel[relrow], 28, y, SELECT_WIDTH, 2, &plain, row.select, row.value,
                                  row.input, data);
    else
        GUI_CreateTextSelectPlate(&gui.sel[relrow], 28, y, SELECT_WIDTH, 2, &plain, row.select, row.value,
                                  data);
    return 1;
}

GuiObject* getobj_cb(int relrow, int, void*) { return &PAGE_Objs<SubObjs>().sel[relrow]; }

// Labels must be in state().labels and the header in state().header.
void show(const SubRow* rows, int count, bool sub_screen) {
    // The old widgets are removed before PAGE_ClearObjs below reuses the object memory.
    PAGE_RemoveAllObjects();
    PAGE_SetModal(sub_screen ? 1 : 0);
    PAGE_SetActionCB(sub_screen ? sub_exit_cb : page_exit_cb);
    SubState& st = state();
    st.rows = rows;
    // The object and label arrays hold MAX_ROWS entries, so a longer table is cut off here.
    st.count = static_cast<uint8_t>(count > MAX_ROWS ? MAX_ROWS : count);
    SubObjs& gui = PAGE_ClearObjs<SubObjs>();
    PAGE_ShowHeader(st.header);
    // With no rows the screen is just a header; Exit still works, as its callback is already set.
    if (!st.count) return;
    GUI_CreateScrollable(&gui.scrollable, 0, 2, 66, 24, 2, st.count, row_cb, getobj_cb, nullptr, nullptr);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&gui.scrollable, 0));
}

// Must come before set_label, since it clears the labels along with everything else in the page
// memory.
void begin(const char* header) {
    SubState& st = PAGE_ClearMem<SubState>();
    strlcpy(st.header, header, sizeof(st.header));
}

// A label longer than LABEL_LEN - 1 characters is cut. The row is not checked, so callers must
// stay below MAX_ROWS.
void set_label(int row, const char* label) { strlcpy(state().labels[row], label, LABEL_LEN); }

// ---- swash --------------------------------------------------------------------
const char* swash_type_cb(GuiObject*, int dir, void*) {
    // An unknown type is shown as type 0. The step works on an int copy, and the enum field is
    // written back only when the user steps.
    int t = Model.swash_type >= SWASH_TYPE_NONE && Model.swash_type < SWASH_TYPE_LAST ? Model.swash_type : 0;
    t = step_field(t, SWASH_TYPE_NONE, SWASH_TYPE_LAST - 1, dir, 1, 1);
    if (dir) Model.swash_type = static_cast<SwashType>(t);
    return MIXER_SwashType(t);
}

const char* invert_cb(GuiObject*, int dir, void* data) {
    // Rows 1 to 3 stand for bits 0 to 2 of swash_invert; row 3, for example, gives 1 << 2 = 4.
    // Moving these rows in the table means changing this offset and the one in invert_flip_cb.
    const uint8_t bit = static_cast<uint8_t>(1u << (PAGE_DataInt(data) - 1));
    int on = (Model.swash_invert & bit) ? 1 : 0;
    on = GUI_TextSelectHelper(on, 0, 1, dir, 1, 1, nullptr);
    if (dir)
        Model.swash_invert = static_cast<uint8_t>(on ? Model.swash_invert | bit : Model.swash_invert & ~bit);
    return on ? _tr("Inverted") : _tr("Normal");
}

void invert_flip_cb(GuiObject* obj, void* data) {
    // Enter toggles this row's bit and leaves the other two alone.
    Model.swash_invert ^= static_cast<uint8_t>(1u << (PAGE_DataInt(data) - 1));
    _GUI_Redraw(obj);
}

// Returns a reference, so step_field writes straight into the model. Row 6 is the fallthrough
// case.
uint8_t& swash_mix(int row) { return row == 4 ? Model.ele_mix : row == 5 ? Model.ail_mix : Model.col_mix; }

const char* swash_mix_cb(GuiObject*, int dir, void* data) {
    return number_text(step_field(swash_mix(PAGE_DataInt(data)), 0, 100, dir, 1, 5));
}

// The order is fixed by the labels in MODELPAGE_Config and by the row numbers used in invert_cb
// and swash_mix.
constexpr SubRow swash_rows[] = {
    {swash_type_cb, nullptr, nullptr},    {invert_cb, invert_flip_cb, nullptr},
    {invert_cb, invert_flip_cb, nullptr}, {invert_cb, invert_flip_cb, nullptr},
    {swash_mix_cb, nullptr, nullptr},     {swash_mix_cb, nullptr, nullptr},
    {swash_mix_cb, nullptr, nullptr},
};

// ---- protocol options ---------------------------------------------------------
const char* option_cb(GuiObject*, int dir, void* data) {
    const int idx = PAGE_DataInt(data);
    const ProtoOptionTable table = PROTOCOL_GetOptions();
    ProtoOptionInfo info;
    // Comes first, as the code below relies on a valid index and a filled info.
    if (idx >= NUM_PROTO_OPTS || !PROTOCOL_OptionInfo(table, idx, &info)) return "";
    const int cur = PROTOCOL_ClampOption(table, idx, Model.protocol_opts[idx]);
    int v;
    if (info.numeric)
        v = GUI_TextSelectHelper(cur, info.min, info.max, dir, static_cast<unsigned>(info.step),
                                 static_cast<unsigned>(info.fast_step), nullptr);
    else
        v = GUI_TextSelectHelper(cur, 0, info.count - 1, dir, 1, 1, nullptr);
    // Compared with the stored value and not with cur: if 0 is stored and the range starts at 10,
    // a step down stays at 10 but still replaces the 0. The protocol is told only when the stored
    // value changes.
    if (dir && v != Model.protocol_opts[idx]) {
        Model.protocol_opts[idx] = static_cast<int16_t>(v);
        PROTOCOL_SetOptions();
    }
    if (info.numeric) return number_text(v);
    // For a list option the stored number is the index of its text, from 0 to count - 1.
    return v >= 0 && v < info.count ? _tr(info.values[v]) : "";
}

// Row number and option index are the same here, so one callback serves the whole table.
constexpr SubRow option_rows[NUM_PROTO_OPTS] = {
    {option_cb, nullptr, nullptr}, {option_cb, nullptr, nullptr}, {option_cb, nullptr, nullptr},
    {option_cb, nullptr, nullptr}, {option_cb, nullptr, nullptr}, {option_cb, nullptr, nullptr},
    {option_cb, nullptr, nullptr}, {option_cb, nullptr, nullptr},
};

// ---- PPM input ----------------------------------------------------------------
const char* centerpw_cb(GuiObject*, int dir, void*) {
    return number_text(step_field(Model.centerpw, 1000, 1800, dir, 10, 50));
}
const char* deltapw_cb(GuiObject*, int dir, void*) {
    return number_text(step_field(Model.deltapw, 100, 700, dir, 10, 50));
}

const char* ppm_count_cb(GuiObject*, int dir, void*) {
    int n = PPMIN_NumChannels(Model.ppm_in_setup);
    n = GUI_TextSelectHelper(n, 1, MAX_PPM_IN_CHANNELS, dir, 1, 1, nullptr);
    // The count shares its field with the mode, which is read back so that the change keeps it.
    if (dir) Model.ppm_in_setup = PPMIN_Setup(PPMIN_Mode(Model.ppm_in_setup), static_cast<unsigned>(n));
    return number_text(n);
}

const char* trainer_sw_cb(GuiObject*, int dir, void*) {
    return source_text(step_source(Model.ppm_in_switch, dir));
}
void trainer_sw_flip_cb(GuiObject* obj, void*) {
    // Flips the invert flag and keeps the chosen source.
    Model.ppm_in_switch ^= SRC_INVERT;
    _GUI_Redraw(obj);
}
void trainer_sw_input_cb(GuiObject*, int src, int, void*) {
    bool changed = false;
    Model.ppm_in_switch = INPUT_SelectInput(Model.ppm_in_switch, static_cast<uint8_t>(src), &changed);
}

const char* ppm_map_cb(GuiObject*, int dir, void* data) {
    // The first three rows are the pulse settings and the switch, so row 3 is map entry 0 and row
    // 10 is entry 7.
    const int i = PAGE_DataInt(data) - 3;
    if (i < 0 || i >= MAX_PPM_IN_CHANNELS) return "";
    int8_t& entry = Model.ppm_map[i];
    if (PPMIN_Mode(Model.ppm_in_setup) == PPM_IN_TRAIN2) {
        // In stick mode an entry is a source number from 1 up. Unmapped is -1 in the model but 0
        // for the source selector, so it is converted here and back again below.
        const uint8_t cur = entry > 0 && entry <= NUM_SOURCES ? static_cast<uint8_t>(entry) : 0;
        const uint8_t v = INPUT_SelectAbbrevSource(cur, dir);
        if (dir) entry = v ? static_cast<int8_t>(v) : -1;
        INPUT_SourceNameAbbrevSwitch(text(), v);
        return text();
    }
    const int channels = Model.num_channels < NUM_OUT_CHANNELS ? Model.num_channels : NUM_OUT_CHANNELS;
    // The model may have fewer channels than when the map was made. With 6 channels an entry of 7
    // becomes -1, also on a plain redraw.
    if (entry >= channels) entry = -1;
    const int v = step_field(entry, -1, channels - 1, dir, 1, 1);
    if (v < 0) return _tr("None");
    // Entries count from 0 and the display from 1, so entry 2 reads "Ch3".
    tfp_snprintf(text(), sizeof(state().text), _tr("Ch%d"), v + 1);
    return text();
}

constexpr SubRow extend_rows[] = {
    {centerpw_cb, nullptr, nullptr}, {deltapw_cb, nullptr, nullptr}, {ppm_count_cb, nullptr, nullptr}};

// Three settings followed by one row per PPM input channel; ppm_map_cb and the labels in
// MODELTRAIN_Config both depend on the map starting at row 3.
constexpr SubRow trainer_rows[] = {
    {centerpw_cb, nullptr, nullptr},
    {deltapw_cb, nullptr, nullptr},
    {trainer_sw_cb, trainer_sw_flip_cb, trainer_sw_input_cb},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
    {ppm_map_cb, nullptr, nullptr},
};

// ---- video --------------------------------------------------------------------
const char* video_src_cb(GuiObject*, int dir, void*) { return source_text(step_source(Model.videosrc, dir)); }
void video_src_flip_cb(GuiObject* obj, void*) {
    Model.videosrc ^= SRC_INVERT;
    _GUI_Redraw(obj);
}
void video_src_input_cb(GuiObject*, int src, int, void*) {
    bool changed = false;
    Model.videosrc = INPUT_SelectInput(Model.videosrc, static_cast<uint8_t>(src), &changed);
}

const char* video_ch_cb(GuiObject*, int dir, void*) {
    const int v = step_field(Model.videoch, 0, 31, dir, 1, 1);
    // The model is updated first and its value then passed on, so a step takes effect at once.
    // Contrast and brightness work the same way.
    if (dir) VIDEO_SetChannel(Model.videoch);
    return number_text(v);
}

const char* contrast_cb(GuiObject*, int dir, void*) {
    const int v = step_field(Model.videocontrast, -10, 10, dir, 1, 1);
    if (dir) VIDEO_Contrast(Model.videocontrast);
    return number_text(v);
}

const char* brightness_cb(GuiObject*, int dir, void*) {
    const int v = step_field(Model.videobrightness, -10, 10, dir, 1, 1);
    if (dir) VIDEO_Brightness(Model.videobrightness);
    return number_text(v);
}

constexpr SubRow video_rows[] = {
    {video_src_cb, video_src_flip_cb, video_src_input_cb},
    {video_ch_cb, nullptr, nullptr},
    {contrast_cb, nullptr, nullptr},
    {brightness_cb, nullptr, nullptr},
};

// sub_screen decides where Exit leads: true goes back to the model page, false to the menu.
void show_video(bool sub_screen) {
    begin(_tr("Video"));
    set_label(0, _tr("Video Enable"));
    set_label(1, _tr("Video Channel"));
    set_label(2, _tr("Contrast"));
    set_label(3, _tr("Brightness"));
    show(video_rows, 4, sub_screen);
}
}  // namespace

void MODELPAGE_Config() {
    if (Model.type != MODELTYPE_HELI) {
        // Planes and multirotors have nothing to set up here.
        begin(Model.type == MODELTYPE_PLANE ? _tr("Airplane") : _tr("Multirotor"));
        show(nullptr, 0, true);
        return;
    }
    begin(_tr("Helicopter"));
    // The texts are only marked for translation here; _tr looks them up on each opening, so a
    // static table can hold them.
    static const char* const labels[] = {_tr_noop("SwashType"), _tr_noop("ELE Inv"), _tr_noop("AIL Inv"),
                                         _tr_noop("COL Inv"),   _tr_noop("ELE Mix"), _tr_noop("AIL Mix"),
                                         _tr_noop("COL Mix")};
    for (int i = 0; i < 7; i++) set_label(i, _tr(labels[i]));
    show(swash_rows, 7, true);
}

void MODELPROTO_Config() {
    const ProtoOptionTable table = PROTOCOL_GetOptions();
    const int p = Model.protocol >= 0 && Model.protocol < PROTOCOL_COUNT ? Model.protocol : 0;
    begin(ProtocolNames[p]);
    int count = PROTOCOL_OptionCount(table);
    // Limits the labels written below as well as the rows, since Model.protocol_opts has no room
    // for further options.
    if (count > NUM_PROTO_OPTS) count = NUM_PROTO_OPTS;
    for (int i = 0; i < count; i++) {
        ProtoOptionInfo info;
        // An option without information keeps the empty label left by begin, and option_cb shows
        // an empty value for it.
        if (PROTOCOL_OptionInfo(table, i, &info)) set_label(i, _tr(info.name));
    }
    show(option_rows, count, true);
}

void MODELTRAIN_Config() {
    const int mode = PPMIN_Mode(Model.ppm_in_setup);
    if (mode == PPM_IN_SOURCE) {
        begin(_tr("PPMIn Cfg (Extend)"));
        set_label(0, _tr("Center PW"));
        set_label(1, _tr("Delta PW"));
        set_label(2, _tr("Num Channels"));
        show(extend_rows, 3, true);
        return;
    }
    // The model page disables Enter while the PPM input is off, so coming from there the mode is
    // channel or stick. Both use the same rows, and ppm_map_cb tells them apart.
    begin(mode == PPM_IN_TRAIN1 ? _tr("Trainer Cfg (Channel)") : _tr("Trainer Cfg (Stick)"));
    set_label(0, _tr("Center PW"));
    set_label(1, _tr("Delta PW"));
    set_label(2, _tr("Trainer Sw"));
    for (int i = 0; i < MAX_PPM_IN_CHANNELS; i++)
        tfp_snprintf(state().labels[3 + i], LABEL_LEN, _tr("PPM%d"), i + 1);
    show(trainer_rows, 11, true);
}

void MODELVIDEO_Config() { show_video(true); }

void PAGE_VideoSetupInit(int8_t) { show_video(false); }
