// Text selectors: Left/Right step the value, Enter activates it.
#include "gui/textsel.h"

#include <cstdint>

#include "core/buttons.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
// Runs text selectors as a small press state machine around a value callback. Creation stores the
// callbacks and enable bits, and drawing asks the value callback for the text with direction 0. A
// button is turned into a point in the box, and the touch handler turns that point into a pending
// step or activation. A short press acts on its release, while repeats of a held button step at
// once and mark the state so that the release does nothing more. Value callbacks can use the
// stepping helper to step, clamp and round.
void apply_zero_size_style(GuiTextSelect* obj) {
    if ((obj->box.width == 0 || obj->box.height == 0) && obj->desc.style != LABEL_UNDERLINE)
        obj->desc.style = LABEL_NO_BOX;
}

// A missing callback or a null result becomes an empty string, so the label code always gets a
// valid pointer.
const char* value_text(GuiTextSelect* ts) {
    const char* text = ts->ValueCB ? ts->ValueCB(ts, 0, ts->cb_data) : nullptr;
    return text ? text : "";
}

// The separate test for the top row lets a box of height 0 still take presses on its own row.
bool on_rows(const GuiBox& b, const GuiPoint& p) { return p.y == b.y || (p.y > b.y && p.y < b.y + b.height); }

// Floor division: the rounding step works on a signed value.
int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // C++ division truncates toward zero, so a remainder with unlike signs needs one less: -7 / 5
    // gives -1 and is corrected to -2.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
}  // namespace

GuiObject* GUI_CreateTextSourcePlate(GuiTextSelect* obj, uint16_t x, uint16_t y, uint16_t width,
                                     uint16_t height, const LabelDesc* desc, GuiSelectCallback select_cb,
                                     GuiSelectValueCallback value_cb, GuiSelectInputCallback input_cb,
                                     void* data) {
    // The record is not cleared, but a new object always starts visible: only
    // the transparent bit may stay from what the storage held.
    gui_init_object(obj, x, y, width, height, GuiType::TextSelect,
                    static_cast<uint8_t>((obj->flags & OBJ_TRANSPARENT) | OBJ_SELECTABLE));
    obj->type = TEXTSELECT_PLATE;
    obj->button = nullptr;
    obj->state = TEXTSELECT_IDLE;
    // Without a description the record keeps the one it already holds.
    if (desc) obj->desc = *desc;
    obj->ValueCB = value_cb;
    obj->SelectCB = select_cb;
    obj->InputValueCB = input_cb;
    obj->cb_data = data;
    obj->enable |= TEXTSELECT_ENABLED;
    // Needs the type set above, because the plate kind also gets its label style here. The
    // zero-size rule must come after it, or this style would replace the no-box one.
    GUI_TextSelectEnablePress(obj, select_cb != nullptr);
    apply_zero_size_style(obj);
    return obj;
}

GuiObject* GUI_CreateTextSelectPlate(GuiTextSelect* obj, uint16_t x, uint16_t y, uint16_t width,
                                     uint16_t height, const LabelDesc* desc, GuiSelectCallback select_cb,
                                     GuiSelectValueCallback value_cb, void* data) {
    return GUI_CreateTextSourcePlate(obj, x, y, width, height, desc, select_cb, value_cb, nullptr, data);
}

GuiObject* GUI_CreateTextSource(GuiTextSelect* obj, uint16_t x, uint16_t y, unsigned kind,
                                GuiSelectCallback select_cb, GuiSelectValueCallback value_cb,
                                GuiSelectInputCallback input_cb, void* data) {
    *obj = GuiTextSelect{};
    // No image records on this display: the selector is just its two marks wide.
    gui_init_object(obj, x, y, 2, 0, GuiType::TextSelect, OBJ_TRANSPARENT | OBJ_SELECTABLE);
    // The kind must be stored before press is enabled below, which tests it to decide whether to
    // set a label style.
    obj->type = kind;
    obj->ValueCB = value_cb;
    obj->SelectCB = select_cb;
    obj->InputValueCB = input_cb;
    obj->cb_data = data;
    obj->enable = TEXTSELECT_ENABLED;
    GUI_TextSelectEnablePress(obj, select_cb != nullptr);
    apply_zero_size_style(obj);
    return obj;
}

GuiObject* GUI_CreateTextSelect(GuiTextSelect* obj, uint16_t x, uint16_t y, unsigned kind,
                                GuiSelectCallback select_cb, GuiSelectValueCallback value_cb, void* data) {
    return GUI_CreateTextSource(obj, x, y, kind, select_cb, value_cb, nullptr, data);
}

void GUI_DrawTextSelect(GuiObject* obj) {
    auto* ts = static_cast<GuiTextSelect*>(obj);
    const GuiBox& b = obj->box;
    const char* text = value_text(ts);
    LCD_SetFont(ts->desc.font);
    GUI_DrawBackground(b.x, b.y, b.width, b.height);
    const bool selected = obj == objSELECTED;
    bool label_selected = false;
    // Zero means no marks are drawn beside the box.
    uint32_t open = 0, close = 0;
    if (ts->enable & TEXTSELECT_ENABLED) {
        open = (ts->enable & TEXTSELECT_PRESSABLE) ? '<' : '[';
        close = (ts->enable & TEXTSELECT_PRESSABLE) ? '>' : ']';
    } else if (ts->enable == TEXTSELECT_PRESSABLE) {
        open = '(';
        close = ')';
    } else {
        // With neither enable bit set there are no marks, so the label itself has to show the
        // selection.
        label_selected = selected;
    }
    if (open) {
        // The marks lie outside the box, so the background fill does not reach them; a space wipes
        // them when the selection leaves. The left one needs two free columns and is left out when
        // x is below 2.
        if (b.x >= 2) LCD_PrintCharXY(b.x - 2, b.y, selected ? open : ' ');
        LCD_PrintCharXY(b.x + b.width, b.y, selected ? close : ' ');
    }
    GUI_DrawLabelHelper(b.x, b.y, b.width, b.height, text, &ts->desc, label_selected);
}

// Each button stands for a column: in a box at x 4 with width 9, Left gives 4, Enter 8 and Right
// 12. Other buttons return 0 as not handled.
int GUI_PressTextSelect(GuiObject* obj, unsigned button, int8_t long_press) {
    const GuiBox& b = obj->box;
    GuiPoint p{b.x, b.y};
    switch (button) {
        case BUT_RIGHT: p.x = static_cast<uint16_t>(b.x + b.width - 1); break;
        case BUT_LEFT: p.x = b.x; break;
        case BUT_ENTER: p.x = static_cast<uint16_t>(b.x + b.width / 2); break;
        default: return 0;
    }
    return GUI_TouchTextSelect(obj, &p, long_press);
}

int GUI_TouchTextSelect(GuiObject* obj, const GuiPoint* point, int8_t long_press) {
    auto* ts = static_cast<GuiTextSelect*>(obj);
    if (long_press < 0) {
        const uint8_t state = ts->state;
        if (state == TEXTSELECT_IDLE) return 0;
        // The repeats have already moved the value, so the release only ends the hold.
        if (state & TEXTSELECT_HELD) {
            ts->state = TEXTSELECT_IDLE;
            _GUI_Redraw(obj);
            return 1;
        }
        if (state != TEXTSELECT_DEC && state != TEXTSELECT_INC && state != TEXTSELECT_ACTIVATE) return 0;
        // The state returns to idle before a callback runs, so nothing is written to the selector
        // after the callback has changed it.
        ts->state = TEXTSELECT_IDLE;
        _GUI_Redraw(obj);
        if (state == TEXTSELECT_DEC) {
            if (ts->ValueCB) ts->ValueCB(obj, -1, ts->cb_data);
        } else if (state == TEXTSELECT_INC) {
            if (ts->ValueCB) ts->ValueCB(obj, 1, ts->cb_data);
        } else if (ts->SelectCB) {
            ts->SelectCB(obj, ts->cb_data);
        }
        return 1;
    }
    // Only a release can do without a point, as it works from the stored state.
    if (!point) return 0;
    const GuiBox& b = obj->box;
    const bool enabled = ts->enable & TEXTSELECT_ENABLED;
    const bool rows = on_rows(b, *point);
    const bool left = enabled && rows && point->x == b.x;
    // In a box one column wide both edges are the same column, and left wins.
    const bool right = enabled && rows && !left && point->x == static_cast<uint16_t>(b.x + b.width - 1);
    if (left || right) {
        if (long_press == 0) {
            // Only an idle selector takes a new press; a pending one keeps its state, yet the
            // press still counts as handled.
            if (ts->state == TEXTSELECT_IDLE) {
                ts->state = left ? TEXTSELECT_DEC : TEXTSELECT_INC;
                _GUI_Redraw(obj);
            }
        } else if (ts->ValueCB) {
            _GUI_Redraw(obj);
            ts->ValueCB(obj, left ? -2 : 2, ts->cb_data);
            // Added after the step, on top of any pending direction: 1 becomes 0x81, which the
            // release recognises by its high bit.
            ts->state |= TEXTSELECT_HELD;
        }
        return 1;
    }
    // With stepping disabled neither edge matches, so Left and Right land here too and activate a
    // pressable selector.
    if (long_press == 0 && ts->state == TEXTSELECT_IDLE && ts->SelectCB &&
        (ts->enable & TEXTSELECT_PRESSABLE)) {
        ts->state = TEXTSELECT_ACTIVATE;
        _GUI_Redraw(obj);
        return 1;
    }
    return 0;
}

void GUI_TextSelectEnable(GuiTextSelect* obj, bool enable) {
    // The bit is flipped below, so this test is what makes the result match the request.
    if (static_cast<bool>(obj->enable & TEXTSELECT_ENABLED) == enable) return;
    obj->enable ^= TEXTSELECT_ENABLED;
    _GUI_Redraw(obj);
}

bool GUI_IsTextSelectEnabled(GuiObject* obj) {
    return static_cast<GuiTextSelect*>(obj)->enable & TEXTSELECT_ENABLED;
}

void GUI_TextSelectEnablePress(GuiTextSelect* obj, bool enable) {
    const uint8_t before = obj->enable;
    if (enable)
        obj->enable |= TEXTSELECT_PRESSABLE;
    else
        obj->enable &= static_cast<uint8_t>(~TEXTSELECT_PRESSABLE);
    if (obj->type == TEXTSELECT_PLATE) obj->desc.style = enable ? LABEL_BRACKET : LABEL_CENTER;
    // The marks beside the box change with it.
    if (before != obj->enable) _GUI_Redraw(obj);
}

int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int dir, uint32_t shortstep,
                             uint32_t longstep, bool* _changed) {
    // Works in 64 bits, so adding or subtracting a full 32-bit step cannot overflow before the
    // clamp.
    int64_t v = value;
    if (dir > 0 && v < max)
        v += dir > 1 ? longstep : shortstep;
    else if (dir < 0 && v > min)
        v -= dir < -1 ? longstep : shortstep;
    // A value beyond a limit becomes that limit and skips the rounding. Others go to the nearest
    // multiple of the short step: 7 stepped up by 5 is 12, and 5 * floor(14 / 5) gives 10.
    if (v > max)
        v = max;
    else if (v < min)
        v = min;
    else if (shortstep > 1)
        v = static_cast<int64_t>(shortstep) * floor_div(v + shortstep / 2, shortstep);
    const auto result = static_cast<int32_t>(v);
    // Compares with the value passed in, so clamping or rounding counts as a change even with
    // direction 0.
    if (_changed) *_changed = result != value;
    return result;
}
