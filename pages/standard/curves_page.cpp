// "Throttle curves" and "Pitch curves": the 9-point curve of each flight mode
// (and, for pitch, of throttle hold). Points 1 and 9 are always the user's;
// each point between them is either set by the user or filled in on the
// straight line between its user-set neighbours.
#include <cstdlib>

#include "core/theme.h"
#include "core/translate.h"
#include "gui/textsel.h"
#include "model/curves.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/standard.h"
#include "pages/list_screen.h"
#include "pages/mixer/line_graph.h"
#include "pages/page_memory.h"
#include "pages/pages.h"
#include "pages/standard/std_common.h"

namespace {
// Edits the curve held in the mixer line of one flight mode, found anew by current_line whenever
// it is needed. The page kind, the chosen mode and the marks for user-set points live in
// std_statics; the points themselves live in the model. show checks that the lines fit the
// switches and builds the widgets, and update_points matches them to the mode. An edit turns the
// curve into nine points, refills the automatic ones and redraws, while the event handler keeps
// the graph's marker near the live input.
constexpr int POINTS = 9;
constexpr int POINT_MAX = 100;
constexpr int HOLD_MODE = 3;
constexpr int MODES = 4;

struct PointPlace {
    uint8_t index;  // 0 = "L" ... 8 = "H"
    const char* label;
    uint8_t x, y, sel_x;
};
// Listed in widget order, which is not point order: widget 2 is "M", point 4. Callbacks get the
// widget number and must go through places[].index to reach the curve.
constexpr PointPlace places[POINTS] = {
    {0, "L", 0, 4, 6},  {8, "H", 22, 4, 28},  {4, "M", 10, 8, 16}, {1, "2", 0, 12, 6},   {2, "3", 22, 12, 28},
    {3, "4", 0, 14, 6}, {5, "6", 22, 14, 28}, {6, "7", 0, 16, 6},  {7, "8", 22, 16, 28},
};

struct CurvesObjs {
    GuiTextSelect mode;
    GuiTextSelect hold;
    GuiLabel invalid;
    GuiLabel label[POINTS];
    GuiTextSelect point[POINTS];
    GuiXYGraph graph;
};

struct CurvesState {
    int32_t input;  // the graphed source's value when the graph was drawn
};

uint8_t& curve_mode = std_statics.curve_mode;
uint8_t& pit_mode = std_statics.pit_mode;
uint8_t& pit_hold_state = std_statics.pit_hold_state;
uint8_t (&selectable_bitmaps)[2 * MODES] = std_statics.selectable_bitmaps;

CurvesObjs& objs() { return PAGE_Objs<CurvesObjs>(); }
CurvesState& state() { return PAGE_Mem<CurvesState>(); }

// pit_mode is 1 on the throttle page and 0 on the pitch page.
uint8_t slot() { return pit_mode ? mapped_std_channels.throttle : mapped_std_channels.pitch; }
int positions() { return STDMIX_NumPositions(mapped_std_channels.fly_mode_sw); }
uint8_t hold_switch() {
    const uint8_t hold = SRC_Number(mapped_std_channels.hold_sw);
    return hold ? static_cast<uint8_t>(INPUT_GetFirstSwitch(hold)) : 0;
}

// The count can be larger than the array, so callers compare it with STDMIX_MAX_LINES before they
// index.
int lines(Mixer** out) { return STDMIX_Lines(slot(), out, STDMIX_MAX_LINES); }

// Throttle hold exists only on the pitch page, as one line after those of the flight modes. With 3
// positions it is l[3], and it counts only if its switch is the hold switch.
bool hold_line_present() {
    Mixer* l[STDMIX_MAX_LINES];
    const int n = lines(l);
    return !pit_mode && n > positions() && n <= STDMIX_MAX_LINES && hold_switch() &&
           SRC_Number(l[n - 1]->sw) == hold_switch();
}

Mixer* current_line() {
    Mixer* l[STDMIX_MAX_LINES];
    const int n = lines(l);
    const int idx = curve_mode == HOLD_MODE ? positions() : curve_mode;
    return idx < n && idx < STDMIX_MAX_LINES ? l[idx] : nullptr;
}

// One byte of marks per page and mode: pitch uses 0 to 3, throttle 4 to 7, so throttle mode 2 is
// byte 6. Bit n stands for point n; the end points count as set whatever their bits say.
uint8_t& user_bits() { return selectable_bitmaps[pit_mode * MODES + curve_mode]; }
bool user_set(int index, uint8_t bits) { return index == 0 || index == POINTS - 1 || (bits & (1u << index)); }

// The line's curve at the nine inputs; exact for a 9-point curve.
void read_points(const Mixer& m, int8_t* out) {
    for (int j = 0; j < POINTS; j++) {
        if (m.curve.type == CURVE_9POINT) {
            out[j] = m.curve.points[j];
        } else {
            // Spreads the nine inputs evenly over the channel range: j = 0 is the minimum, 4 the
            // middle and 8 the maximum. The result is divided by 100 to get from channel units to
            // point units.
            const int32_t x = CHAN_MIN_VALUE + j * (CHAN_MAX_VALUE - CHAN_MIN_VALUE) / (POINTS - 1);
            out[j] = static_cast<int8_t>(CURVE_Evaluate(x, &m.curve) / 100);
        }
    }
}

// Walks from one user-set point to the next and puts the points between them on a straight line, c
// being the last set point. With p[0] = -100, p[4] = 0 and no marks between, points 1 to 3 become
// -75, -50 and -25. Point 8 always counts as set, so the last gap is closed too.
void fill_automatic(int8_t* p, uint8_t bits) {
    int c = 0;
    for (int i = 1; i < POINTS; i++) {
        if (!user_set(i, bits)) continue;
        for (int j = c + 1; j < i; j++) p[j] = static_cast<int8_t>(p[c] + (p[i] - p[c]) * (j - c) / (i - c));
        c = i;
    }
}

// The marks are kept across visits and models: a curve they would not
// reproduce (a new model, a curve set elsewhere) keeps its shape, since the
// points off the straight fill become the user's.
void mark_shape(const Mixer& m) {
    uint8_t& bits = user_bits();
    int8_t p[POINTS];
    read_points(m, p);
    // Each round marks the lowest point that the fill would change, then tries again, as a new
    // mark alters the fill after it. For 0, 12, 25, 37, 50, 38, 25, 13, 0 without marks, points 1
    // to 4 get marked and 5 to 7 stay automatic. At most seven inner points can be marked, so the
    // rounds suffice.
    for (int round = 0; round < POINTS; round++) {
        int8_t filled[POINTS];
        for (int j = 0; j < POINTS; j++) filled[j] = p[j];
        fill_automatic(filled, bits);
        int differs = -1;
        for (int j = 1; j < POINTS - 1 && differs < 0; j++)
            if (filled[j] != p[j]) differs = j;
        if (differs < 0) return;
        bits |= static_cast<uint8_t>(1u << differs);
    }
}

// Edits go into a 9-point curve; another curve becomes one of the same shape.
void make_9point(Mixer& m) {
    if (m.curve.type == CURVE_9POINT) return;
    int8_t p[POINTS];
    // Read before the type changes: afterwards read_points would take the old curve's raw points
    // instead of evaluating it.
    read_points(m, p);
    m.curve.type = CURVE_9POINT;
    for (int j = 0; j < POINTS; j++) m.curve.points[j] = p[j];
}

int16_t graph_cb(int16_t x, void*);
int graph_point_cb(int16_t* x, int16_t* y, uint8_t pos, void*);

// The graph's box is in canvas pixels: hiding it would clear the wrong part
// of the screen, so it is taken away and built again instead.
void show_graph(bool shown) {
    CurvesObjs& gui = objs();
    const bool built = GUI_IsObjectInList(&gui.graph);
    if (built && !shown) GUI_RemoveObj(&gui.graph);
    if (!built && shown)
        GUI_CreateXYGraph(&gui.graph, 46, 5, 6, 4, CHAN_MIN_VALUE, CHAN_MIN_VALUE, CHAN_MAX_VALUE,
                          CHAN_MAX_VALUE, 0, 0, graph_cb, graph_point_cb, nullptr, nullptr);
}

void redraw_curve() {
    CurvesObjs& gui = objs();
    for (GuiTextSelect& p : gui.point)
        if (GUI_IsObjectInList(&p)) _GUI_Redraw(&p);
    if (GUI_IsObjectInList(&gui.graph)) _GUI_Redraw(&gui.graph);
}

void update_points() {
    CurvesObjs& gui = objs();
    if (!GUI_IsObjectInList(&gui.mode)) return;  // an invalid model shows no curve
    Mixer* m = current_line();
    // This may add marks, so it has to run before the loop below enables the points by them.
    if (m) mark_shape(*m);
    const bool shown = m != nullptr;
    for (int i = 0; i < POINTS; i++) {
        GUI_SetHidden(&gui.label[i], !shown);
        GUI_SetHidden(&gui.point[i], !shown);
        GUI_TextSelectEnable(&gui.point[i], user_set(places[i].index, user_bits()));
    }
    show_graph(shown);
    // The hold selector shows in hold mode even without a hold line, since it is the way to add
    // one.
    GUI_SetHidden(&gui.hold, curve_mode != HOLD_MODE);
    redraw_curve();
}

const char* point_cb(GuiObject*, int dir, void* data) {
    const int index = places[PAGE_DataInt(data)].index;
    Mixer* m = current_line();
    if (!m) return "";
    int8_t p[POINTS];
    read_points(*m, p);
    bool changed = false;
    const int v = GUI_TextSelectHelper(p[index], -POINT_MAX, POINT_MAX, dir, 1, 5, &changed);
    if (changed) {
        // Convert first: only then does points[index] mean the point at that input. The refill
        // afterwards moves the automatic neighbours along with the edited one.
        make_9point(*m);
        m->curve.points[index] = static_cast<int8_t>(v);
        fill_automatic(m->curve.points, user_bits());
        redraw_curve();
    }
    return LISTSCREEN_Format("%d", v);
}

// Points 2-8: user-set or automatic.
void point_press_cb(GuiObject* obj, void* data) {
    const int index = places[PAGE_DataInt(data)].index;
    Mixer* m = current_line();
    if (!m) return;
    uint8_t& bits = user_bits();
    // Marking a point leaves its value alone. Clearing the mark drops the value, as the refill
    // puts the point back on the line between its neighbours.
    bits ^= static_cast<uint8_t>(1u << index);
    const bool mine = bits & (1u << index);
    GUI_TextSelectEnable(static_cast<GuiTextSelect*>(obj), mine);
    if (!mine) {
        make_9point(*m);
        fill_automatic(m->curve.points, bits);
        redraw_curve();
    }
}

// Steps through the flight modes and, for pitch, on to hold. With a 2-position switch the order is
// 0, 1, 3, and back from 3 to 1. The ends do not wrap.
const char* mode_cb(GuiObject*, int dir, void*) {
    const int last = positions() - 1;
    int mode = curve_mode;
    if (dir > 0) {
        if (mode < last)
            mode++;
        else if (!pit_mode && mode != HOLD_MODE)
            mode = HOLD_MODE;
    } else if (dir < 0) {
        if (mode == HOLD_MODE)
            mode = last;
        else if (mode > 0)
            mode--;
    }
    if (mode != curve_mode) {
        curve_mode = static_cast<uint8_t>(mode);
        state().input = 0;
        update_points();
    }
    return STDMIX_ModeName(curve_mode);
}

void set_hold(bool on) {
    // One entry more than the usual maximum leaves room for the hold line.
    Mixer l[STDMIX_MAX_LINES + 1];
    const int n = static_cast<int>(MIXER_GetMixers(slot(), l, STDMIX_MAX_LINES + 1));
    const int p = positions();
    // A new hold line starts as a copy of the first mode's line, with the hold switch as its
    // switch. It is added only if the lines match the positions exactly and a hold switch is
    // assigned; removal saves the first p lines and so drops the last.
    if (on && n == p && hold_switch()) {
        l[p] = l[0];
        l[p].sw = SRC_Make(hold_switch(), true);
        MIXER_SetMixers(l, static_cast<unsigned>(p + 1));
    } else if (!on && n == p + 1) {
        MIXER_SetMixers(l, static_cast<unsigned>(p));
    }
    // Read back from the model, so a refused change still shows the true state.
    pit_hold_state = hold_line_present();
    update_points();
}

const char* hold_cb(GuiObject*, int dir, void*) {
    if (dir > 0 && !pit_hold_state) set_hold(true);
    if (dir < 0 && pit_hold_state) set_hold(false);
    return pit_hold_state ? _tr("On") : _tr("Off");
}

int16_t graph_cb(int16_t x, void*) {
    const Mixer* m = current_line();
    return m ? static_cast<int16_t>(LINEGRAPH_Value(*m, x, true, CHAN_MAX_VALUE)) : 0;
}

int graph_point_cb(int16_t* x, int16_t* y, uint8_t pos, void*) {
    const Mixer* m = current_line();
    // Gives one marker, at the source's present value; any other pos gets 0.
    if (pos != 0 || !m) return 0;
    const int32_t at = LINEGRAPH_Position(raw[SRC_Number(m->src)]);
    *x = static_cast<int16_t>(at);
    *y = static_cast<int16_t>(LINEGRAPH_Value(*m, at, true, CHAN_MAX_VALUE));
    return 1;
}

void show(uint8_t page) {
    // Set first, because slot, hold_line_present and user_bits all depend on it.
    pit_mode = page;
    PAGE_SetModal(0);
    PAGE_SetActionCB(LISTSCREEN_ExitToMenu);
    PAGE_RemoveAllObjects();
    PAGE_ClearMem<CurvesState>();
    CurvesObjs& gui = PAGE_ClearObjs<CurvesObjs>();
    STDMIX_ShowShortHeader(_tr("Mode"), 12);
    pit_hold_state = hold_line_present();
    Mixer* l[STDMIX_MAX_LINES];
    const int n = lines(l);
    // Throttle needs one line per position, pitch one more if hold is on: 3 positions with hold
    // make 4 lines. Otherwise only the notice is built, and update_points and the event handler
    // stop at the missing widgets.
    if (n != positions() + (pit_mode ? 0 : pit_hold_state) || n > STDMIX_MAX_LINES) {
        STDMIX_ShowInvalid(&gui.invalid);
        return;
    }
    // The kept mode may come from the other page or another model: hold on the throttle page, or
    // mode 2 with a 2-position switch, falls back to 0.
    if ((curve_mode == HOLD_MODE && pit_mode) || (curve_mode != HOLD_MODE && curve_mode >= positions()))
        curve_mode = 0;
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateTextSelectPlate(&gui.mode, 14, 0, 20, 2, &plain, nullptr, mode_cb, nullptr);
    GUI_CreateTextSelectPlate(&gui.hold, 38, 0, 8, 2, &plain, nullptr, hold_cb, nullptr);
    for (int i = 0; i < POINTS; i++) {
        const PointPlace& pl = places[i];
        void* data = const_cast<void*>(PAGE_IntData(i));
        const bool fixed_end = pl.index == 0 || pl.index == POINTS - 1;
        GUI_CreateLabelBox(&gui.label[i], pl.x, pl.y, 6, 2, &plain, nullptr, nullptr, pl.label);
        GUI_CreateTextSelectPlate(&gui.point[i], pl.sel_x, pl.y, 10, 2, &plain,
                                  fixed_end ? nullptr : point_press_cb, point_cb, data);
    }
    update_points();
    GUI_SetSelected(&gui.mode);
}
}  // namespace

void PAGE_ThroCurvesInit(int8_t) { show(1); }
void PAGE_PitCurvesInit(int8_t) { show(0); }

void PAGE_CurvesEvent() {
    CurvesObjs& gui = objs();
    if (!GUI_IsObjectInList(&gui.graph)) return;
    const Mixer* m = current_line();
    if (!m) return;
    CurvesState& st = state();
    const int32_t now = raw[SRC_Number(m->src)];
    // Small movements are ignored to spare redraws: drawn at 1000, the graph waits until the input
    // reaches 1101 or 899.
    if (std::abs(now - st.input) > 100) {
        st.input = now;
        _GUI_Redraw(&gui.graph);
    }
}
