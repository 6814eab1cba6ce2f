// The mixer editor of one channel slot: it works on a copy of the slot's
// lines, template and limit, and only "Save" (or a long Enter) puts them into
// the model; Exit discards everything.
#include "pages/mixer/mixer_editor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "model/mixer.h"
#include "pages/list_screen.h"
#include "pages/page_memory.h"
#include "pages/page_text.h"
#include "pages/pages.h"
#include "pages/reorder_page.h"

namespace {
constexpr unsigned CACHE_THRESHOLD = 100;  // 1 %
constexpr uint16_t TITLE_NAME_X = 2;
constexpr uint16_t TITLE_TEMPLATE_X = 20;

void set_replace(Mixer& m) { MIXER_SetMuxType(m, MUX_REPLACE); }

// The whole points array is compared, whatever the curve type, so curves of one type with a single
// different point do not match.
bool same_curve(const Curve& a, const Curve& b) {
    return a.type == b.type && a.smooth == b.smooth && memcmp(a.points, b.points, sizeof(a.points)) == 0;
}

// Brings the input cache up to date and tells whether the graphs need a redraw. Index 0 means "no
// source", so the inputs are written from index 1 on.
bool refresh_cache() {
    MixerPage& st = MIXPAGE_State();
    bool moved = MIXER_GetCachedInputs(st.cache + 1, CACHE_THRESHOLD);
    // Lines may also take channels, virtual channels and PPM inputs.
    for (int i = SRC_FIRST_CHANNEL; i <= SRC_LAST; i++) {
        // The comparison is with the cached value, not the last reading, so slow moves add up:
        // from 0, a reading of 60 is skipped and 120 is taken. A move of exactly 100 is still
        // skipped.
        if (std::abs(raw[i] - st.cache[i]) <= static_cast<int32_t>(CACHE_THRESHOLD)) continue;
        st.cache[i] = raw[i];
        moved = true;
    }
    return moved;
}

// ---- title row ---------------------------------------------------------------------
const char* template_cb(GuiObject*, int dir, void*) {
    MixEditor& e = MIXEDIT_State();
    // The templates after complex are offered only for helicopter models; MIXEDIT_Sync applies the
    // same limit.
    const int last = Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX;
    bool changed = false;
    e.template_type =
        static_cast<uint8_t>(GUI_TextSelectHelper(e.template_type, 0, last, dir, 1, 1, &changed));
    if (changed) {
        // The lines must follow the new template's rules before the form is built from them.
        MIXEDIT_Sync();
        // Only the form goes: this selector stays as it is.
        MixEditForm& form = MIXEDIT_Objs().form;
        // MIXEDIT_BuildForm zeroes the form's memory, so its objects have to leave the screen
        // first. A template without rows has no list to remove.
        if (GUI_IsObjectInList(&form.list)) GUI_RemoveHierObjects(&form.list);
        MIXEDIT_BuildForm();
    }
    return MIXER_TemplateName(e.template_type);
}

// Stores the limit, the template and the lines, then leaves for the list. The sync comes first
// because it sets num_lines, the number of lines that are stored.
void save_cb(GuiObject*, const void*) {
    MixEditor& e = MIXEDIT_State();
    MIXEDIT_Sync();
    MIXER_SetLimit(e.channel, &e.limit);
    MIXER_SetTemplate(e.channel, e.template_type);
    MIXER_SetMixers(e.lines, e.num_lines);
    MIXPAGE_ShowList();
}

const char* save_text_cb(GuiObject*, const void*) { return _tr("Save"); }

void show();

// Exit goes back to the list without a store. A long Enter on the "Page" selector opens the
// reorder screen; anywhere else it commits and the editor stays open.
int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        MIXPAGE_ShowList();
        return 1;
    }
    if ((flags & BUTTON_LONGPRESS) && PAGE_IsButton(buttons, BUT_ENTER)) {
        GuiObject* sel = GUI_GetSelected();
        // MIXEDIT_PageSelector() is nullptr for forms without a "Page" row, so an empty selection
        // has to be ruled out before the two are compared.
        if (sel && sel == MIXEDIT_PageSelector()) {
            MIXEDIT_ReorderLines();
            return 1;
        }
        MIXPAGE_CommitEditor();
        // The hold was a commit, not a press of the selector under it.
        if (sel && sel->type == GuiType::TextSelect)
            static_cast<GuiTextSelect*>(sel)->state = TEXTSELECT_IDLE;
        return 1;
    }
    return 0;
}

// Builds the editor from the working record without loading from the model, so unsaved edits
// survive a visit to the curve editor or the reorder screen.
void show() {
    MixerPage& st = MIXPAGE_State();
    MixEditor& e = st.ed;
    st.screen = MixScreen::Editor;
    PAGE_SetModal(1);
    PAGE_SetActionCB(action_cb);
    PAGE_RemoveAllObjects();
    MIXEDIT_Sync();
    MixEditObjs& gui = PAGE_ClearObjs<MixEditObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    // The template selector's opening mark sits in the two units in front
    // of it: a name that would reach them moves the selector right instead
    // of losing its last letter under the mark.
    const uint16_t name_w =
        PAGE_TextWidth(MIXPAGE_ChanNameProtoCB(nullptr, PAGE_IntData(e.channel)), plain.font);
    // A name 10 units wide leaves the selector at 20; one 22 wide moves it to 2 + 22 + 2 = 26, and
    // the label then gets 26 - 2 - 2 = 22 units.
    const uint16_t tmpl_x =
        std::max<uint16_t>(TITLE_TEMPLATE_X, static_cast<uint16_t>(TITLE_NAME_X + name_w + 2));
    GUI_CreateLabelBox(&gui.title.name, TITLE_NAME_X, 0, static_cast<uint16_t>(tmpl_x - 2 - TITLE_NAME_X), 2,
                       &plain, MIXPAGE_ChanNameProtoCB, nullptr, PAGE_IntData(e.channel));
    GUI_CreateTextSelectPlate(&gui.title.tmpl, tmpl_x, 0, 16, 2, &plain, nullptr, template_cb, nullptr);
    GUI_CreateButtonPlateText(&gui.title.save, 54, 0, 12, 2, &plain, save_text_cb, save_cb, nullptr);
    MIXEDIT_BuildForm();
    GUI_SetSelected(&gui.title.tmpl);
}

// ---- reordering the complex lines -----------------------------------------------
const char* line_name_cb(uint8_t item) {
    if (item == REORDER_BLANK) return _tr("New");
    if (item == 0) return "";
    return LISTSCREEN_Format("%s %d", _tr("Mixer"), item);
}

// `list` gives the old line numbers, counted from 1, in their new order and ends at the first 0. A
// null list leaves the lines alone and shows the editor again.
void reorder_done_cb(uint8_t* list) {
    MixEditor& e = MIXEDIT_State();
    if (!list) {
        show();
        return;
    }
    Mixer lines[MIXPAGE_MAX_LINES];
    int n = 0;
    for (int i = 0; i < MIXPAGE_MAX_LINES && list[i]; i++) {
        // A blank entry, or a number beyond the table, becomes a new line on this channel. It gets
        // source 1, since a source of 0 marks a line as unused.
        if (list[i] == REORDER_BLANK || list[i] > MIXPAGE_MAX_LINES) {
            lines[n] = Mixer{};
            lines[n].src = 1;
            lines[n].dest = e.channel;
        } else {
            lines[n] = e.lines[list[i] - 1];
        }
        n++;
    }
    // At least one line must remain, because `current` is limited to n - 1 below.
    if (n == 0) return;
    for (int i = 0; i < n; i++) e.lines[i] = lines[i];
    // The places behind the new end are reset and marked unused, so removed lines leave nothing
    // behind.
    for (int i = n; i < MIXPAGE_MAX_LINES; i++) {
        MIXER_InitMixer(&e.lines[i], e.channel);
        e.lines[i].src = 0;
    }
    e.num_complex = static_cast<uint8_t>(n);
    // Keeps the shown line in range: with current 3 and two lines left, it becomes 1.
    if (e.current >= n) e.current = static_cast<uint8_t>(n - 1);
    MIXEDIT_Sync();
}

void curve_back() { show(); }
}  // namespace

MixEditObjs& MIXEDIT_Objs() { return PAGE_Objs<MixEditObjs>(); }

bool MIXEDIT_HasForm() {
    const uint8_t t = MIXEDIT_State().template_type;
    return t == MIXERTEMPLATE_SIMPLE || t == MIXERTEMPLATE_EXPO_DR || t == MIXERTEMPLATE_COMPLEX;
}

void MIXEDIT_Sync() {
    MixEditor& e = MIXEDIT_State();
    Mixer& high = e.lines[0];
    switch (e.template_type) {
        case MIXERTEMPLATE_SIMPLE:
            e.num_lines = 1;
            high.sw = 0;
            set_replace(high);
            break;
        case MIXERTEMPLATE_EXPO_DR:
            high.sw = 0;
            set_replace(high);
            high.offset = 0;
            e.num_lines = 1;
            for (int k = 1; k <= 2; k++) {
                Mixer& rate = e.lines[k];
                if (e.link & (1 << (k - 1))) rate.curve = high.curve;
                // A rate without a switch is not in use; source 0 marks that, while its scale and
                // curve stay in the working line.
                if (!rate.sw) {
                    rate.src = 0;
                    continue;
                }
                rate.src = high.src;
                rate.dest = high.dest;
                set_replace(rate);
                rate.offset = 0;
                MIXER_SetUseTrim(rate, MIXER_UsesTrim(high));
                // Up to the last rate in use, so a low rate without a mid rate is kept.
                e.num_lines = static_cast<uint8_t>(k + 1);
            }
            break;
        case MIXERTEMPLATE_COMPLEX: e.num_lines = e.num_complex; break;
        default:
            // A model that is not a helicopter cannot keep a template beyond complex and falls
            // back to none.
            if (Model.type != MODELTYPE_HELI && e.template_type > MIXERTEMPLATE_COMPLEX)
                e.template_type = MIXERTEMPLATE_NONE;
            break;
    }
}

// For expo&DR, `current` follows the selected row through MIXPAGE_EditorEvent; for complex it is
// set on the "Page" row.
int MIXEDIT_GraphLine() {
    const MixEditor& e = MIXEDIT_State();
    return e.template_type == MIXERTEMPLATE_SIMPLE ? 0 : e.current;
}

// Either graph may be missing: the bar belongs to the complex form, and templates without a form
// have neither.
void MIXEDIT_RedrawGraphs() {
    MixEditForm& form = MIXEDIT_Objs().form;
    if (GUI_IsObjectInList(&form.graph)) _GUI_Redraw(&form.graph);
    if (GUI_IsObjectInList(&form.bar)) _GUI_Redraw(&form.bar);
}

// Hands over the curve in the working record, not the one in the model. curve_back then builds the
// editor again from that record.
void MIXEDIT_OpenCurve(int line) {
    MixEditor& e = MIXEDIT_State();
    // The rates of expo&DR take the high rate's source.
    const uint8_t src = e.template_type == MIXERTEMPLATE_EXPO_DR ? e.lines[0].src : e.lines[line].src;
    MIXPAGE_EditCurves(&e.lines[line].curve, curve_back, SRC_IsInverted(src));
}

void MIXEDIT_ReorderLines() {
    MixerPage& st = MIXPAGE_State();
    st.screen = MixScreen::Other;
    PAGE_ShowReorderList(st.order, st.ed.num_complex, st.ed.current, MIXPAGE_MAX_LINES, line_name_cb,
                         reorder_done_cb);
}

// Loads the slot into a fresh working record. This is the one place the editor reads the slot's
// lines, so calling it again drops unsaved edits.
void MIXPAGE_EditMixers(unsigned slot) {
    MixerPage& st = MIXPAGE_State();
    MixEditor& e = st.ed;
    e = MixEditor{};
    e.channel = static_cast<uint8_t>(slot);
    e.template_type = static_cast<uint8_t>(MIXER_GetTemplate(slot));
    MIXER_GetLimit(slot, &e.limit);
    // All lines start with defaults and no source, so those the model does not fill count as
    // unused.
    for (Mixer& m : e.lines) {
        MIXER_InitMixer(&m, slot);
        m.src = 0;
    }
    e.num_lines = 1;
    if (e.template_type != MIXERTEMPLATE_NONE) {
        const unsigned n = MIXER_GetMixers(slot, e.lines, MIXPAGE_MAX_LINES);
        if (n) e.num_lines = static_cast<uint8_t>(n);
    }
    e.link = 0x03;
    if (e.template_type == MIXERTEMPLATE_EXPO_DR && e.num_lines > 1) {
        if (!same_curve(e.lines[1].curve, e.lines[0].curve)) e.link &= static_cast<uint8_t>(~0x01);
        if (e.num_lines > 2 && !same_curve(e.lines[2].curve, e.lines[0].curve))
            e.link &= static_cast<uint8_t>(~0x02);
    }
    e.num_complex = e.num_lines;
    // Starts from the present inputs, so the first graph is drawn with real positions and not with
    // zeros.
    memcpy(st.cache, raw, sizeof(st.cache));
    show();
}

// Hands the same data as save_cb over in one setup record, and leaves the editor open.
void MIXPAGE_CommitEditor() {
    MixEditor& e = MIXEDIT_State();
    MIXEDIT_Sync();
    const MixerSetup setup{e.channel, e.template_type, &e.limit, e.lines, e.num_lines};
    PAGE_SaveMixerSetup(&setup);
}

// Redraws the graphs only when an input has moved past the threshold or, for expo&DR, when the
// selection has gone to another rate.
void MIXPAGE_EditorEvent() {
    if (!MIXEDIT_HasForm()) return;
    bool moved = refresh_cache();
    MixEditor& e = MIXEDIT_State();
    if (e.template_type == MIXERTEMPLATE_EXPO_DR) {
        const int line = MIXEDIT_SelectedLine();
        // With no row of the form selected the line is -1, and the high rate is shown.
        const uint8_t shown = static_cast<uint8_t>(line < 0 ? 0 : line);
        if (shown != e.current) {
            e.current = shown;
            moved = true;
        }
    }
    if (moved) MIXEDIT_RedrawGraphs();
}
