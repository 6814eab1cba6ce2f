// The curve editor: the points of one curve, on a copy that "Save" puts back.
#include "core/theme.h"
#include "core/translate.h"
#include "model/curves.h"
#include "pages/list_screen.h"
#include "pages/mixer/mixer_page.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
// Edits a private copy of one curve through text selectors and a touchable graph.
// MIXPAGE_EditCurves copies the caller's curve into the mixer page's state and creates the
// controls that suit its kind: point curve, two-sided curve or single value. The callbacks change
// only the copy and redraw what depends on it. Save writes the copy to the target and leaves, a
// long Enter writes it and stays, and Exit leaves without writing. For two-sided curves the first
// two Side values are also the indexes into points, and in symmetric mode point 1 follows point 0.
enum Side : int { SIDE_POS, SIDE_NEG, SIDE_SYMMETRIC };

constexpr int POINT_MAX = 100;
constexpr int DEADBAND_MAX = 255;  // tenths of a percent, read unsigned

struct CurveObjs {
    GuiTextSelect name;
    GuiButton save;
    GuiLabel option_label;
    GuiTextSelect option;  // point curves: "Smooth"
    GuiLabel point_label;
    GuiTextSelect point;  // point curves: which point; expo and dead band: which side
    GuiLabel value_label;
    GuiTextSelect value;
    GuiXYGraph graph;
};

// Holds the curve name only; the other selectors format through LISTSCREEN_Format.
char text[32];

CurveObjs& objs() { return PAGE_Objs<CurveObjs>(); }
MixCurveEdit& edit() { return MIXPAGE_State().curve; }

// Relies on the point curve types being consecutive in the enum, as does the type selector in
// name_cb.
bool is_point_curve(const Curve& c) { return c.type >= CURVE_3POINT && c.type <= CURVE_13POINT; }
bool is_two_sided(const Curve& c) { return c.type == CURVE_EXPO || c.type == CURVE_DEADBAND; }

void redraw_all() {
    CurveObjs& gui = objs();
    GuiObject* all[] = {&gui.name, &gui.option, &gui.point, &gui.value, &gui.graph};
    // Which controls exist depends on the curve's kind, so those not created are skipped.
    for (GuiObject* o : all)
        if (GUI_IsObjectInList(o)) _GUI_Redraw(o);
}

void follow_symmetric() {
    MixCurveEdit& e = edit();
    // The kind is tested as well, because in a point curve points[1] is a value of its own.
    if (e.symmetric && is_two_sided(e.copy)) e.copy.points[1] = e.copy.points[0];
}

// Limits values that come from a touch; the selectors pass the same limits to
// GUI_TextSelectHelper.
int32_t clamp_point(const Curve& c, int32_t v) {
    const int32_t lo = c.type == CURVE_DEADBAND ? 0 : -POINT_MAX;
    const int32_t hi = c.type == CURVE_DEADBAND ? DEADBAND_MAX : POINT_MAX;
    return v < lo ? lo : v > hi ? hi : v;
}

void put_back() {
    MixCurveEdit& e = edit();
    // Makes the two sides agree before the copy replaces the caller's curve, which must therefore
    // still exist at this time.
    follow_symmetric();
    *e.target = e.copy;
}

const char* name_cb(GuiObject*, int dir, void*) {
    MixCurveEdit& e = edit();
    // Only point curves can change type here, and only to another point curve; for other kinds the
    // selector just shows the name.
    if (is_point_curve(e.copy)) {
        bool changed = false;
        e.copy.type = static_cast<uint32_t>(GUI_TextSelectHelper(e.copy.type, CURVE_3POINT, CURVE_13POINT,
                                                                 dir, 1, 1, &changed)) &
                      0x7F;
        if (changed) {
            const unsigned n = CURVE_NumPoints(&e.copy);
            // A shorter curve may no longer have the selected point: with index 12 selected and 3
            // points left, the selection moves to 2. The point values themselves are kept as they
            // are.
            if (e.point >= n) e.point = static_cast<uint8_t>(n - 1);
            redraw_all();
        }
    }
    return CURVE_GetName(text, &e.copy);
}

const char* smooth_cb(GuiObject*, int dir, void*) {
    MixCurveEdit& e = edit();
    if (dir > 0 && !e.copy.smooth) e.copy.smooth = 1, redraw_all();
    if (dir < 0 && e.copy.smooth) e.copy.smooth = 0, redraw_all();
    return e.copy.smooth ? _tr("Yes") : _tr("No");
}

const char* point_cb(GuiObject*, int dir, void*) {
    MixCurveEdit& e = edit();
    bool changed = false;
    if (is_point_curve(e.copy)) {
        const int n = static_cast<int>(CURVE_NumPoints(&e.copy));
        e.point = static_cast<uint8_t>(GUI_TextSelectHelper(e.point, 0, n - 1, dir, 1, 1, &changed));
        // Choosing another point leaves the curve unchanged, so only the value is redrawn.
        if (changed) _GUI_Redraw(&objs().value);
        return LISTSCREEN_Format("%d", e.point + 1);
    }
    const int side = e.symmetric ? static_cast<int>(SIDE_SYMMETRIC) : e.point;
    const int next = GUI_TextSelectHelper(side, SIDE_POS, SIDE_SYMMETRIC, dir, 1, 1, &changed);
    if (changed) {
        e.symmetric = next == SIDE_SYMMETRIC;
        // Symmetric edits point 0, and follow_symmetric then copies it to point 1 at once. With 30
        // and 50 stored, choosing Symmetric gives 30 and 30, and going back to "Neg" does not
        // bring back the 50.
        e.point = static_cast<uint8_t>(next == SIDE_NEG ? 1 : 0);
        follow_symmetric();
        redraw_all();
    }
    // The order must match Side, whose value is the index.
    static const char* const sides[] = {_tr_noop("Pos"), _tr_noop("Neg"), _tr_noop("Symmetric")};
    return _tr(sides[next]);
}

const char* value_cb(GuiObject*, int dir, void*) {
    MixCurveEdit& e = edit();
    Curve& c = e.copy;
    bool changed = false;
    if (c.type == CURVE_DEADBAND) {
        // The dead band uses the signed byte as unsigned: 200 is stored as -56, read back here as
        // 200 and shown as "20.0". Without the cast, values above 127 would come out negative.
        const int v = static_cast<uint8_t>(c.points[e.point]);
        const int next = GUI_TextSelectHelper(v, 0, DEADBAND_MAX, dir, 1, 5, &changed);
        c.points[e.point] = static_cast<int8_t>(static_cast<uint8_t>(next));
        if (changed) follow_symmetric(), redraw_all();
        return LISTSCREEN_Format("%d.%d", next / 10, next % 10);
    }
    c.points[e.point] = static_cast<int8_t>(
        GUI_TextSelectHelper(c.points[e.point], -POINT_MAX, POINT_MAX, dir, 1, 5, &changed));
    if (changed) follow_symmetric(), redraw_all();
    return LISTSCREEN_Format("%d", c.points[e.point]);
}

int16_t graph_cb(int16_t x, void*) {
    const MixCurveEdit& e = edit();
    // An inverted input is mirrored here, so the graph shows the output for the input before
    // inversion.
    return static_cast<int16_t>(CURVE_Evaluate(e.invert ? -x : x, &e.copy));
}

// Point curves mark their points at their equally spaced inputs.
int graph_point_cb(int16_t* x, int16_t* y, uint8_t pos, void*) {
    const MixCurveEdit& e = edit();
    if (!is_point_curve(e.copy)) return 0;
    const int n = static_cast<int>(CURVE_NumPoints(&e.copy));
    // Returning 0 tells the graph that there is no point at this position.
    if (pos >= n) return 0;
    // The first point lies at the minimum and the last at the maximum; with 5 points, point 1 lies
    // a quarter of the way along. For an inverted curve the position is mirrored to match
    // graph_cb.
    const int32_t at = CHAN_MIN_VALUE + pos * (CHAN_MAX_VALUE - CHAN_MIN_VALUE) / (n - 1);
    *x = static_cast<int16_t>(e.invert ? -at : at);
    *y = static_cast<int16_t>(e.copy.points[pos] * 100);
    return 1;
}

int graph_touch_cb(int16_t x, int16_t y, void*) {
    MixCurveEdit& e = edit();
    Curve& c = e.copy;
    // Undoes the mirroring of the graph, so that the touch hits the point drawn at that place.
    if (e.invert) x = static_cast<int16_t>(-x);
    if (is_point_curve(c)) {
        const int n = static_cast<int>(CURVE_NumPoints(&c));
        const int span = CHAN_MAX_VALUE - CHAN_MIN_VALUE;
        // Adding half the span rounds to the nearest point instead of down: with 5 points, a touch
        // 40% along gives 1.6 and selects point 2. The next line catches touches beyond either
        // end.
        int nearest = ((x - CHAN_MIN_VALUE) * (n - 1) + span / 2) / span;
        nearest = nearest < 0 ? 0 : nearest >= n ? n - 1 : nearest;
        e.point = static_cast<uint8_t>(nearest);
        c.points[nearest] = static_cast<int8_t>(clamp_point(c, y / 100));
    } else if (is_two_sided(c)) {
        c.points[e.point] = static_cast<int8_t>(static_cast<uint8_t>(clamp_point(c, y / 100)));
        follow_symmetric();
    } else {
        // A curve with a single value takes it from the horizontal position of the touch; y is
        // ignored.
        c.points[0] = static_cast<int8_t>(clamp_point(c, x / 100));
    }
    redraw_all();
    return 1;
}

void save_cb(GuiObject*, const void*) {
    put_back();
    edit().back();
}

const char* save_text_cb(GuiObject*, const void*) { return _tr("Save"); }

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (PAGE_IsButton(buttons, BUT_EXIT)) {
        // Leaves without put_back, so the edits in the copy are dropped.
        edit().back();
        return 1;
    }
    if ((flags & BUTTON_LONGPRESS) && PAGE_IsButton(buttons, BUT_ENTER)) {
        // The curve must be in its target before the editor is committed. The screen stays open,
        // and further edits go on from the same copy.
        put_back();
        MIXPAGE_CommitEditor();
        GuiObject* sel = GUI_GetSelected();
        // The Enter press may also have activated the selected text selector, so it is set back to
        // idle.
        if (sel && sel->type == GuiType::TextSelect)
            static_cast<GuiTextSelect*>(sel)->state = TEXTSELECT_IDLE;
        return 1;
    }
    return 0;
}
}  // namespace

void MIXPAGE_EditCurves(Curve* curve, void (*back)(), bool invert) {
    MixerPage& st = MIXPAGE_State();
    MixCurveEdit& e = st.curve;
    e = MixCurveEdit{};
    // The curve is read without a null test, and so is the back function called later; the caller
    // must pass both.
    e.copy = *curve;
    e.target = curve;
    e.back = back;
    e.invert = invert;
    // A two-sided curve with equal sides opens as symmetric, so changing one value then changes
    // both.
    e.symmetric = is_two_sided(*curve) && curve->points[0] == curve->points[1];
    st.screen = MixScreen::Curves;
    PAGE_SetActionCB(action_cb);
    PAGE_RemoveAllObjects();
    CurveObjs& gui = PAGE_ClearObjs<CurveObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateTextSelectPlate(&gui.name, 2, 0, 20, 2, &plain, nullptr, name_cb, nullptr);
    GUI_CreateButtonPlateText(&gui.save, 46, 0, 16, 2, &plain, save_text_cb, save_cb, nullptr);
    if (is_point_curve(e.copy)) {
        GUI_CreateLabelBox(&gui.option_label, 2, 2, 20, 2, &plain, nullptr, nullptr, _tr("Smooth"));
        GUI_CreateTextSelectPlate(&gui.option, 24, 2, 12, 2, &plain, nullptr, smooth_cb, nullptr);
        GUI_CreateLabelBox(&gui.point_label, 2, 4, 20, 2, &plain, nullptr, nullptr, _tr("Point"));
        GUI_CreateTextSelectPlate(&gui.point, 24, 4, 12, 2, &plain, nullptr, point_cb, nullptr);
    } else if (is_two_sided(e.copy)) {
        GUI_CreateLabelBox(&gui.point_label, 2, 2, 20, 2, &plain, nullptr, nullptr, _tr("Pos/Neg"));
        GUI_CreateTextSelectPlate(&gui.point, 2, 4, 20, 2, &plain, nullptr, point_cb, nullptr);
    }
    GUI_CreateLabelBox(&gui.value_label, 2, 6, 12, 2, &plain, nullptr, nullptr, _tr("Value"));
    GUI_CreateTextSelectPlate(&gui.value, 16, 6, 20, 2, &plain, nullptr, value_cb, nullptr);
    GUI_CreateXYGraph(&gui.graph, 44, 6, 6, 4, CHAN_MIN_VALUE, CHAN_MIN_VALUE, CHAN_MAX_VALUE, CHAN_MAX_VALUE,
                      0, 0, graph_cb, graph_point_cb, graph_touch_cb, nullptr);
    // Single-value curves have no point selector, so the selection starts on the value.
    GUI_SetSelected(is_point_curve(e.copy) || is_two_sided(e.copy) ? &gui.point : &gui.value);
}
