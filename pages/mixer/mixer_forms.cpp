// The mixer editor's forms: one row table per template, the value selectors
// on the working lines, and the graphs of the line and the channel output.
#include <cstring>
#include <iterator>

#include "core/theme.h"
#include "core/translate.h"
#include "model/curves.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "pages/list_screen.h"
#include "pages/mixer/line_graph.h"
#include "pages/mixer/mixer_editor.h"
#include "pages/page_memory.h"

namespace {
enum Field : uint8_t { F_SRC, F_CURVE, F_SCALE, F_OFFSET, F_SWITCH, F_MUX, F_COUNT, F_PAGE, F_TRIM };
// The row's first column: a label, or a button that acts on the line.
enum Lead : uint8_t { LEAD_LABEL, LEAD_RATE_LINK, LEAD_TRIM };

constexpr uint8_t CURRENT = 0xFF;  // the line chosen on the "Page" row
constexpr int SCALE_MAX = 125;
// Just inside the graph's vertical range of +-12510, so a clamped curve still shows at the edge.
// It also fits the int16_t the graph callbacks return.
constexpr int32_t GRAPH_LIMIT = 12500;
// The graph's canvas shows 18 x 12 units from (46, 6); the complex form's
// output bar stands beside it, on the last two columns, as high as the graph.
constexpr uint16_t GRAPH_X = 46, GRAPH_Y = 6, GRAPH_UNITS_W = 18, GRAPH_UNITS_H = 12;
constexpr uint16_t BAR_X = GRAPH_X + GRAPH_UNITS_W, BAR_Y = GRAPH_Y, BAR_W = 2, BAR_H = GRAPH_UNITS_H;

// One row of a form. The callbacks receive only a row number and look up here which field of which
// line they act on, so the order of a table is also its order on screen.
struct FormRow {
    const char* label;  // untranslated; "Scale%s" rows add `suffix`
    const char* suffix;
    Field field;
    uint8_t line;
    Lead lead;
};

constexpr FormRow simple_rows[] = {
    {_tr_noop("Src"), nullptr, F_SRC, 0, LEAD_LABEL},
    {_tr_noop("Curve"), nullptr, F_CURVE, 0, LEAD_LABEL},
    {_tr_noop("Scale%s"), "", F_SCALE, 0, LEAD_LABEL},
    {_tr_noop("Offset"), nullptr, F_OFFSET, 0, LEAD_LABEL},
};
// Three rows for each rate: high in rows 0 to 2, mid in 3 to 5, low in 6 to 8.
// MIXEDIT_SelectedLine depends on these positions, so adding or moving a row means changing it
// too.
constexpr FormRow expo_rows[] = {
    {_tr_noop("Src"), nullptr, F_SRC, 0, LEAD_LABEL},
    {_tr_noop("High-Rate"), nullptr, F_CURVE, 0, LEAD_LABEL},
    {_tr_noop("Scale%s"), "", F_SCALE, 0, LEAD_LABEL},
    {_tr_noop("Switch1"), nullptr, F_SWITCH, 1, LEAD_LABEL},
    {_tr_noop("Mid-Rate"), nullptr, F_CURVE, 1, LEAD_RATE_LINK},
    {_tr_noop("Scale%s"), "1", F_SCALE, 1, LEAD_LABEL},
    {_tr_noop("Switch2"), nullptr, F_SWITCH, 2, LEAD_LABEL},
    {_tr_noop("Low-Rate"), nullptr, F_CURVE, 2, LEAD_RATE_LINK},
    {_tr_noop("Scale%s"), "2", F_SCALE, 2, LEAD_LABEL},
};
// The rows marked CURRENT show whichever line the "Page" row has chosen, so one set of rows serves
// all complex lines.
constexpr FormRow complex_rows[] = {
    {_tr_noop("Mixers"), nullptr, F_COUNT, 0, LEAD_LABEL},
    {_tr_noop("Page"), nullptr, F_PAGE, 0, LEAD_LABEL},
    {_tr_noop("Switch"), nullptr, F_SWITCH, CURRENT, LEAD_LABEL},
    {_tr_noop("Mux"), nullptr, F_MUX, CURRENT, LEAD_LABEL},
    {_tr_noop("Src"), nullptr, F_SRC, CURRENT, LEAD_LABEL},
    {_tr_noop("Curve"), nullptr, F_CURVE, CURRENT, LEAD_LABEL},
    {_tr_noop("Scale%s"), "", F_SCALE, CURRENT, LEAD_LABEL},
    {_tr_noop("Offset"), nullptr, F_OFFSET, CURRENT, LEAD_LABEL},
    {nullptr, nullptr, F_TRIM, CURRENT, LEAD_TRIM},
};
// The form's object arrays are indexed by row number; a longer table would run past their end.
static_assert(std::size(expo_rows) <= MIXEDIT_FORM_ROWS && std::size(complex_rows) <= MIXEDIT_FORM_ROWS);

char text[32];

struct Form {
    const FormRow* rows;
    int count;
};

// Templates without a form get a count of 0, so loops over the rows do nothing. `rows` is null
// then, and row_of must not be called.
Form form_of(uint8_t template_type) {
    switch (template_type) {
        case MIXERTEMPLATE_SIMPLE: return {simple_rows, static_cast<int>(std::size(simple_rows))};
        case MIXERTEMPLATE_EXPO_DR: return {expo_rows, static_cast<int>(std::size(expo_rows))};
        case MIXERTEMPLATE_COMPLEX: return {complex_rows, static_cast<int>(std::size(complex_rows))};
        default: return {nullptr, 0};
    }
}

MixEditForm& form() { return MIXEDIT_Objs().form; }
const FormRow& row_of(int row) { return form_of(MIXEDIT_State().template_type).rows[row]; }

// Turns a table row into an index of the working lines: with current 2, a CURRENT row gives 2,
// while the "Mid-Rate" row gives 1 whatever is current.
int line_of(const FormRow& r) { return r.line == CURRENT ? MIXEDIT_State().current : r.line; }
Mixer& line_at(int row) { return MIXEDIT_State().lines[line_of(row_of(row))]; }

// The row of the first row with `field` (on line `line`, or any), or -1.
int find_row(Field field, int line = -1) {
    // The line is compared as it stands in the table, so a row marked CURRENT is not found by the
    // number of the line it shows.
    const Form f = form_of(MIXEDIT_State().template_type);
    for (int i = 0; i < f.count; i++)
        if (f.rows[i].field == field && (line < 0 || f.rows[i].line == line)) return i;
    return -1;
}

// The row is tested first because find_row may give -1, which must not be used as an index. The
// "Trim" row has no selector, so its button is checked directly where it is needed.
bool built(int row) { return row >= 0 && GUI_IsObjectInList(&form().sel[row]); }

// A rate counts as in use once it has a switch, the same rule MIXEDIT_Sync follows.
bool rate_set(int k) { return MIXEDIT_State().lines[k].sw != 0; }
// `k` must be 1 or 2: the high rate has no link bit, and 0 would shift by -1.
bool rate_linked(int k) { return MIXEDIT_State().link & (1 << (k - 1)); }

// A fixed curve ignores its input: the source only matters while some active
// line has another curve.
bool source_used() {
    const MixEditor& e = MIXEDIT_State();
    if (e.template_type != MIXERTEMPLATE_EXPO_DR)
        return e.lines[MIXEDIT_GraphLine()].curve.type != CURVE_FIXED;
    // The high rate counts without a switch; the other two count only once they have one. A fixed
    // high rate with a switched mid rate on another curve type still needs the source.
    for (int k = 0; k < 3; k++)
        if ((k == 0 || rate_set(k)) && e.lines[k].curve.type != CURVE_FIXED) return true;
    return false;
}

// Sets which selectors can be used from the present state of the lines. value_cb reads this state
// back to show "None" or "Linked", so it has to run before the rows are redrawn.
void update_enables() {
    MixEditForm& gui = form();
    const int src_row = find_row(F_SRC);
    if (built(src_row)) GUI_TextSelectEnable(&gui.sel[src_row], source_used());
    if (MIXEDIT_State().template_type == MIXERTEMPLATE_EXPO_DR) {
        for (int k = 1; k <= 2; k++) {
            const int curve_row = find_row(F_CURVE, k), scale_row = find_row(F_SCALE, k);
            // A linked curve is locked because MIXEDIT_Sync would overwrite any change with the
            // high rate's curve. The scale below is not linked and needs only the switch.
            if (built(curve_row)) GUI_TextSelectEnable(&gui.sel[curve_row], rate_set(k) && !rate_linked(k));
            if (built(scale_row)) GUI_TextSelectEnable(&gui.sel[scale_row], rate_set(k));
        }
    }
    const int trim_row = find_row(F_TRIM);
    if (trim_row >= 0 && GUI_IsObjectInList(&gui.button[trim_row])) {
        const bool has_trim = MIXER_SourceHasTrim(SRC_Number(line_at(trim_row).src));
        // Hiding alone does not settle whether the button can be selected, so both states are set
        // from the source.
        GUI_SetHidden(&gui.button[trim_row], !has_trim);
        GUI_SetSelectable(&gui.button[trim_row], has_trim);
    }
}

// The names are indexed by mux type, so their order must follow the MUX_ values. A number out of
// range shows as "replace".
const char* mux_name(uint8_t mux) {
    static const char* const names[MUX_LAST] = {_tr_noop("replace"), _tr_noop("mult"), _tr_noop("add"),
                                                _tr_noop("max"),     _tr_noop("min"),  _tr_noop("delay"),
                                                _tr_noop("beep")};
    return _tr(mux < MUX_LAST ? names[mux] : names[0]);
}

// The limits of +-125 fit in an int8_t, so the cast loses nothing.
int8_t step_percent(int8_t value, int dir, bool* changed) {
    return static_cast<int8_t>(GUI_TextSelectHelper(value, -SCALE_MAX, SCALE_MAX, dir, 1, 5, changed));
}

// Steps and shows one field of the line behind the row, writing straight into the working record.
// A change ends in MIXEDIT_Edited, because one field can alter what other rows show or allow.
const char* value_cb(GuiObject* obj, int dir, void* data) {
    MixEditor& e = MIXEDIT_State();
    const int row = PAGE_DataInt(data);
    const FormRow& r = row_of(row);
    Mixer& m = line_at(row);
    const bool enabled = GUI_IsTextSelectEnabled(obj);
    bool changed = false;
    const char* shown = "";
    switch (r.field) {
        case F_SRC:
            // Returning here also keeps a step from changing a source that no active curve uses;
            // the stored source stays and shows again once it matters.
            if (!enabled) return _tr("None");
            m.src = INPUT_SelectSource(m.src, dir, &changed);
            shown = INPUT_SourceName(text, m.src);
            break;
        case F_SWITCH:
            m.sw = INPUT_SelectSource(m.sw, dir, &changed);
            shown = INPUT_SourceName(text, m.sw);
            break;
        case F_CURVE: {
            if (!enabled) return _tr("Linked");
            const int type = GUI_TextSelectHelper(m.curve.type, 0, CURVE_MAX, dir, 1, 1, &changed);
            m.curve.type = static_cast<uint32_t>(type) & 0x7F;
            shown = CURVE_GetName(text, &m.curve);
            break;
        }
        case F_SCALE:
            m.scalar = step_percent(m.scalar, dir, &changed);
            shown = LISTSCREEN_Format("%d", m.scalar);
            break;
        case F_OFFSET:
            m.offset = step_percent(m.offset, dir, &changed);
            shown = LISTSCREEN_Format("%d", m.offset);
            break;
        case F_MUX: {
            const int mux = GUI_TextSelectHelper(MIXER_MuxType(m), 0, MUX_LAST - 1, dir, 1, 1, &changed);
            MIXER_SetMuxType(m, static_cast<unsigned>(mux));
            shown = mux_name(static_cast<uint8_t>(mux));
            break;
        }
        case F_COUNT: {
            const int before = e.num_complex;
            // The lower bound is the shown line, so it cannot be cut off: on page 3, where current
            // is 2, the count stops at 3.
            e.num_complex = static_cast<uint8_t>(
                GUI_TextSelectHelper(e.num_complex, e.current + 1, MIXPAGE_MAX_LINES, dir, 1, 1, &changed));
            // An added line needs a source, as 0 would mark it unused. Its other fields stay as
            // the working record holds them, so a line dropped by lowering the count comes back
            // with its old values.
            if (e.num_complex > before) e.lines[e.num_complex - 1].src = 1;  // AIL
            shown = LISTSCREEN_Format("%d", e.num_complex);
            break;
        }
        case F_PAGE:
            // Lines are counted from 0 inside and from 1 on screen: with three lines, `current`
            // runs from 0 to 2 and the row shows 1 to 3.
            e.current = static_cast<uint8_t>(
                GUI_TextSelectHelper(e.current, 0, e.num_complex - 1, dir, 1, 1, &changed));
            shown = LISTSCREEN_Format("%d", e.current + 1);
            break;
        default: break;
    }
    if (changed) MIXEDIT_Edited();
    return shown;
}

// Takes the input in `src` as the row's source or switch. row_cb attaches this to those two fields
// alone, so whatever is not F_SRC is a switch.
void input_cb(GuiObject* obj, int src, int, void* data) {
    if (!GUI_IsTextSelectEnabled(obj)) return;
    const int row = PAGE_DataInt(data);
    Mixer& m = line_at(row);
    bool changed = false;
    if (row_of(row).field == F_SRC)
        m.src = INPUT_SelectInput(m.src, static_cast<uint8_t>(src), &changed);
    else
        m.sw = INPUT_SelectInput(m.sw, static_cast<uint8_t>(src), &changed);
    if (changed) MIXEDIT_Edited();
}

// Inverts a source or switch, or opens the curve editor. The curve case returns without
// MIXEDIT_Edited because it leaves this screen, and the editor is synced and rebuilt on the way
// back.
void press_cb(GuiObject* obj, void* data) {
    const int row = PAGE_DataInt(data);
    const FormRow& r = row_of(row);
    Mixer& m = line_at(row);
    switch (r.field) {
        case F_SRC:
            if (!GUI_IsTextSelectEnabled(obj) || !SRC_Number(m.src)) return;
            m.src ^= SRC_INVERT;
            break;
        case F_SWITCH:
            if (!SRC_Number(m.sw)) return;
            m.sw ^= SRC_INVERT;
            break;
        case F_CURVE: {
            const MixEditor& e = MIXEDIT_State();
            // Curve types up to CURVE_FIXED do not open the curve editor, so this test depends on
            // the order of the type values.
            if (m.curve.type <= CURVE_FIXED) return;
            // Edits to a linked curve would be lost at the next sync, which copies the high rate's
            // curve over it.
            if (e.template_type == MIXERTEMPLATE_EXPO_DR && r.line > 0 && rate_linked(r.line)) return;
            MIXEDIT_OpenCurve(line_of(r));
            return;
        }
        default: return;
    }
    MIXEDIT_Edited();
}

// Works the buttons in the form. Setting a rate link makes the following sync replace the rate's
// curve with the high rate's; clearing it leaves that copy in place as the start for separate
// edits.
void lead_press_cb(GuiObject*, const void* data) {
    MixEditor& e = MIXEDIT_State();
    const FormRow& r = row_of(PAGE_DataInt(data));
    if (r.lead == LEAD_RATE_LINK) {
        e.link ^= static_cast<uint8_t>(1 << (r.line - 1));
    } else {
        Mixer& m = line_at(PAGE_DataInt(data));
        MIXER_SetUseTrim(m, !MIXER_UsesTrim(m));
    }
    MIXEDIT_Edited();
}

const char* lead_text_cb(GuiObject*, const void* data) {
    const FormRow& r = row_of(PAGE_DataInt(data));
    if (r.lead == LEAD_TRIM)
        return MIXER_UsesTrim(line_at(PAGE_DataInt(data))) ? _tr("Trim") : _tr("No Trim");
    return _tr(r.label);
}

const char* label_cb(GuiObject*, const void* data) {
    const FormRow& r = row_of(PAGE_DataInt(data));
    // An empty suffix is not null, so "Scale%s" is still formatted and shows as "Scale"; without
    // it the "%s" would appear on screen.
    if (r.suffix) return LISTSCREEN_Format(_tr(r.label), r.suffix);
    return _tr(r.label);
}

// Builds one row from its table entry and returns how many objects in it can be selected: two
// where a link button stands before the selector, otherwise one. The row number in `data` leads
// every callback back to the table.
int row_cb(int absrow, int, int y, void*) {
    MixEditForm& gui = form();
    const FormRow& r = row_of(absrow);
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    void* data = const_cast<void*>(PAGE_IntData(absrow));
    switch (r.lead) {
        case LEAD_LABEL:
            GUI_CreateLabelBox(&gui.label[absrow], 2, y, 18, 2, &plain, label_cb, nullptr, data);
            break;
        case LEAD_RATE_LINK:
            GUI_CreateButtonPlateText(&gui.button[absrow], 2, y, 18, 2, &plain, lead_text_cb, lead_press_cb,
                                      data);
            break;
        // The trim button stands in the value column and is the whole row, so no label or selector
        // is made.
        case LEAD_TRIM:
            GUI_CreateButtonPlateText(&gui.button[absrow], 24, y, 16, 2, &plain, lead_text_cb, lead_press_cb,
                                      data);
            return 1;
    }
    const bool pressable = r.field == F_SRC || r.field == F_SWITCH || r.field == F_CURVE;
    GuiSelectCallback select = pressable ? press_cb : nullptr;
    if (r.field == F_SRC || r.field == F_SWITCH)
        GUI_CreateTextSourcePlate(&gui.sel[absrow], 24, y, 16, 2, &plain, select, value_cb, input_cb, data);
    else
        GUI_CreateTextSelectPlate(&gui.sel[absrow], 24, y, 16, 2, &plain, select, value_cb, data);
    return r.lead == LEAD_RATE_LINK ? 2 : 1;
}

// Gives the object that stands for a visible row. The trim row has no selector, so its button is
// returned; for the linked rates it is the selector, not the link button.
GuiObject* getobj_cb(int relrow, int, void*) {
    MixEditForm& gui = form();
    const int row = LISTSCREEN_Row(&gui.list, relrow);
    if (row_of(row).lead == LEAD_TRIM) return &gui.button[row];
    return &gui.sel[row];
}

// ---- graphs --------------------------------------------------------------------------
int16_t line_graph_cb(int16_t x, void*) {
    const MixEditor& e = MIXEDIT_State();
    return static_cast<int16_t>(LINEGRAPH_Value(e.lines[MIXEDIT_GraphLine()], x, true, GRAPH_LIMIT));
}

int line_point_cb(int16_t* x, int16_t* y, uint8_t pos, void*) {
    const MixEditor& e = MIXEDIT_State();
    const Mixer& m = e.lines[MIXEDIT_GraphLine()];
    // The graph marks a single point, and without a source there is no input position to mark.
    if (pos != 0 || !SRC_Number(m.src)) return 0;
    // Uses the cached input, so the mark agrees with the values that trigger a redraw. The
    // position stays as the input gives it, since LINEGRAPH_Value does the negation for an
    // inverted source.
    const int32_t at = LINEGRAPH_Position(MIXPAGE_State().cache[SRC_Number(m.src)]);
    *x = static_cast<int16_t>(at);
    *y = static_cast<int16_t>(LINEGRAPH_Value(m, at, true, GRAPH_LIMIT));
    return 1;
}

// The slot's output from the cached inputs: the model's other lines, then the
// working lines, then the working limit.
int32_t channel_output_cb(void*) {
    const MixerPage& st = MIXPAGE_State();
    const MixEditor& e = st.ed;
    int32_t values[NUM_SOURCES + 1];
    // The lines are applied to a copy, so working out the output does not disturb the cache that
    // the next redraw is compared with.
    memcpy(values, st.cache, sizeof(values));
    for (const Mixer& m : Model.mixers) {
        // The model's lines end at the first one without a source.
        if (m.src == 0) break;
        // The stored lines of this channel are left out because the working lines take their place
        // below.
        if (m.dest == e.channel) continue;
        Mixer line = m;
        MIXER_ApplyMixer(&line, values, nullptr);
    }
    // These run last, so a working line that takes another channel as its source sees the value
    // just worked out for it.
    for (int i = 0; i < e.num_lines; i++) {
        Mixer line = e.lines[i];
        MIXER_ApplyMixer(&line, values, nullptr);
    }
    const int32_t v = MIXER_ApplyLimits(e.channel, &e.limit, values, nullptr, APPLY_ALL);
    return v > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : v < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : v;
}
}  // namespace

// Builds the rows and graphs for the current template. The caller must have removed the old form
// from the screen, as its objects are zeroed here, and must have called MIXEDIT_Sync.
void MIXEDIT_BuildForm() {
    MixEditor& e = MIXEDIT_State();
    MixEditForm& gui = form();
    memset(static_cast<void*>(&gui), 0, sizeof(gui));
    const Form f = form_of(e.template_type);
    // Leaves just the title row for templates that have no lines to edit.
    if (!f.count) return;
    // `current` may come from another template: after the low rate of expo&DR it is 2, and with
    // one complex line it becomes 0. It must be right before the rows are made, since their
    // callbacks use it to pick the line.
    if (e.template_type == MIXERTEMPLATE_COMPLEX && e.current >= e.num_complex)
        e.current = static_cast<uint8_t>(e.num_complex ? e.num_complex - 1 : 0);
    if (e.template_type == MIXERTEMPLATE_SIMPLE) e.current = 0;
    GUI_CreateScrollable(&gui.list, 0, 2, 47, 24, 2, f.count, row_cb, getobj_cb, nullptr, nullptr);
    GUI_CreateXYGraph(&gui.graph, GRAPH_X, GRAPH_Y, 6, 4, CHAN_MIN_VALUE, -12510, CHAN_MAX_VALUE, 12510, 0, 0,
                      line_graph_cb, line_point_cb, nullptr, nullptr);
    if (e.template_type == MIXERTEMPLATE_COMPLEX)
        GUI_CreateBarGraph(&gui.bar, BAR_X, BAR_Y, BAR_W, BAR_H, CHAN_MIN_VALUE, CHAN_MAX_VALUE, BAR_VERTICAL,
                           channel_output_cb, nullptr);
    // The selectors must exist by now; update_enables skips the ones that are not in the object
    // list.
    update_enables();
}

// The order matters: the sync settles the lines, the enabled states are worked out from them, and
// the redraws then show both. All rows are redrawn because a new source or switch can affect
// several of them.
void MIXEDIT_Edited() {
    MIXEDIT_Sync();
    update_enables();
    MixEditForm& gui = form();
    const Form f = form_of(MIXEDIT_State().template_type);
    for (int i = 0; i < f.count; i++) {
        // A row may hold a selector, a button or both, so each is checked on its own.
        if (GUI_IsObjectInList(&gui.sel[i])) _GUI_Redraw(&gui.sel[i]);
        if (GUI_IsObjectInList(&gui.button[i])) _GUI_Redraw(&gui.button[i]);
    }
    MIXEDIT_RedrawGraphs();
}

// Gives nullptr for the other templates, which have no such row, and while the row is not on
// screen.
GuiObject* MIXEDIT_PageSelector() {
    const int row = find_row(F_PAGE);
    return built(row) ? &form().sel[row] : nullptr;
}

int MIXEDIT_SelectedLine() {
    MixEditForm& gui = form();
    const Form f = form_of(MIXEDIT_State().template_type);
    GuiObject* sel = GUI_GetSelected();
    if (!sel) return -1;
    for (int i = 0; i < f.count; i++) {
        if (sel != &gui.sel[i] && sel != &gui.button[i]) continue;
        // The rate rows of expo&DR show their own line; the others the high rate.
        if (f.rows[i].field == F_COUNT || f.rows[i].field == F_PAGE) return -1;
        if (MIXEDIT_State().template_type == MIXERTEMPLATE_EXPO_DR) return i >= 6 ? 2 : i >= 3 ? 1 : 0;
        return line_of(f.rows[i]);
    }
    return -1;
}
