// The toolkit's button handlers, the simulated touch of Enter, and moved
// inputs reaching the selected text selector.
#include "core/buttons.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"

namespace {
// The listener records are separate, so the modal handler can be registered and removed while the
// ordinary one stays in place.
ButtonListener button_action;
ButtonListener button_modalaction;

constexpr uint8_t ALL_EVENTS = BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS | BUTTON_PRIORITY;

// Forwards one touch to the widget that takes_touch chose. A button is only marked dirty here; its
// callback runs in GUI_TouchRelease. On a release `point` is null, so a widget's touch function
// has to look at the press type before it reads the point.
int touch_object(GuiObject* obj, const GuiPoint* point, int8_t long_press) {
    switch (obj->type) {
        case GuiType::Button: _GUI_Redraw(obj); return 1;  // acts on release
        case GuiType::Label: return GUI_TouchLabel(obj, point, long_press);
        case GuiType::Image: return GUI_TouchImage(obj, point, long_press);
        case GuiType::XYGraph: return GUI_TouchXYGraph(obj, point, long_press);
        case GuiType::TextSelect: return GUI_TouchTextSelect(obj, point, long_press);
        case GuiType::Listbox: return GUI_TouchListbox(obj, point, long_press);
        case GuiType::Scrollbar: return GUI_TouchScrollbar(obj, point, long_press);
        case GuiType::Keyboard: return GUI_TouchKeyboard(obj, point, long_press);
        default: return 0;
    }
}

// Whether a touch at `point` goes to `obj` (the keyboard takes every point).
bool takes_touch(GuiObject* obj, const GuiPoint& point) {
    // The keyboard is created with the box 0,0,0,0, which coords_in_box matches only at the point
    // 0,0, so this test has to come before the box test.
    if (obj->type == GuiType::Keyboard) return true;
    if (!coords_in_box(obj->box, point)) return false;
    switch (obj->type) {
        case GuiType::Button:
        case GuiType::TextSelect:
        case GuiType::Listbox:
        case GuiType::Scrollbar: return true;
        // A label, image or graph without a callback is passed over, and the walk goes on to the
        // objects after it.
        case GuiType::Label: return static_cast<GuiLabel*>(obj)->pressCallback != nullptr;
        case GuiType::Image: return static_cast<GuiImage*>(obj)->callback != nullptr;
        case GuiType::XYGraph: return static_cast<GuiXYGraph*>(obj)->touch_cb != nullptr;
        default: return false;
    }
}

// Ends a press begun in handle_buttons, or moves or drops the selection. A release nobody uses
// returns is_modal, so it still counts as handled while a modal object is up.
unsigned handle_release(uint32_t button, uint8_t flags, bool is_modal) {
    // Tested ahead of the long-press flag: a held Left or Right on a text selector also sets
    // objTOUCHED, and its release must clear it.
    if (objSELECTED && objTOUCHED == objSELECTED && (button & (BUT_LEFT_M | BUT_RIGHT_M | BUT_ENTER_M))) {
        GUI_TouchRelease();
        return 1;
    }
    if (flags & BUTTON_HAD_LONGPRESS) return 0;
    // With nothing selected, Up acts like Down and takes what the forward search gives for null.
    if ((button & BUT_DOWN_M) || ((button & BUT_UP_M) && !objSELECTED)) {
        GuiObject* obj = GUI_GetNextSelectable(objSELECTED);
        if (obj && obj != objSELECTED) {
            GUI_SetSelected(obj);
            return 1;
        }
        return is_modal;
    }
    if (button & BUT_UP_M) {
        GuiObject* obj = GUI_GetPrevSelectable(objSELECTED);
        if (obj && obj != objSELECTED) GUI_SetSelected(obj);
        return is_modal;
    }
    // Exit closes the dialog or else drops the selection. With nothing selected it falls through
    // to is_modal, so without a modal object the release is reported as not handled.
    if ((button & BUT_EXIT_M) && objSELECTED) {
        if (objDIALOG) {
            DialogClose(objDIALOG, 0);
        } else {
            // Marked dirty while objSELECTED still points to the object that loses its highlight.
            _GUI_Redraw(objSELECTED);
            objSELECTED = nullptr;
            if (select_notify) select_notify(nullptr);
        }
        return 1;
    }
    return is_modal;
}

// Presses start a touch here and handle_release completes it. Down, Up and Exit are claimed when
// pressed but act only when released.
int handle_buttons(uint32_t button, uint8_t flags, void*) {
    const bool is_modal = GUI_IsModal() != nullptr;
    if (flags & BUTTON_RELEASE) return handle_release(button, flags, is_modal);

    const bool long_press = flags & BUTTON_LONGPRESS;
    if (!objHEAD) return is_modal;
    if (button & (BUT_DOWN_M | BUT_UP_M | BUT_EXIT_M)) return long_press ? is_modal : 1;
    if ((button & BUT_ENTER_M) && long_press) return is_modal;  // a long Enter is the screens'
    if (!objSELECTED) return is_modal;
    if (button & BUT_ENTER_M) {
        // Another object is still being pressed, so this press is swallowed and objTOUCHED keeps
        // its owner until the release.
        if (objTOUCHED && objTOUCHED != objSELECTED) return 1;
        if (objSELECTED->type == GuiType::TextSelect) {
            GUI_PressTextSelect(objSELECTED, BUT_ENTER, 0);
            // The selector is called directly, not through the touch walk, so objTOUCHED is set by
            // hand for the release to find it.
            objTOUCHED = objSELECTED;
        } else {
            const GuiBox& b = objSELECTED->box;
            // A box at 10,4 of size 12 x 2 gives the point 16,5. A box of size 0 gives its own
            // corner, which coords_in_box accepts.
            const GuiPoint centre{static_cast<uint16_t>(b.x + b.width / 2),
                                  static_cast<uint16_t>(b.y + b.height / 2)};
            _GUI_CheckTouch(&centre, 0, nullptr);
        }
        return 1;
    }
    if (button & (BUT_LEFT_M | BUT_RIGHT_M)) {
        // Left and Right change only a text selector; on other selected objects the press is
        // claimed without effect.
        if (objSELECTED->type == GuiType::TextSelect && (!objTOUCHED || objTOUCHED == objSELECTED)) {
            GUI_PressTextSelect(objSELECTED, (button & BUT_RIGHT_M) ? BUT_RIGHT : BUT_LEFT,
                                long_press ? 1 : 0);
            objTOUCHED = objSELECTED;
        }
        return 1;
    }
    return is_modal;
}

// Active while a dialog is up, ahead of the ordinary handler.
int _handle_modalbuttons_devo10(uint32_t button, uint8_t flags, void*) {
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS))) return 1;  // releases are swallowed
    // Dialog buttons act on the press: objTOUCHED is set and released at once. Exit takes
    // objModalButton whatever is selected, while Enter prefers the selection.
    if (button & (BUT_EXIT_M | BUT_ENTER_M)) {
        if (button & BUT_EXIT_M)
            objTOUCHED = objModalButton;
        else
            objTOUCHED = objSELECTED ? objSELECTED : objModalButton;
        GUI_TouchRelease();
        // The answer was given: a hold of the same button must not go on to
        // act on the screen below.
        BUTTON_InterruptLongPress();
        return 1;
    }
    return 0;  // Up and Down move between the dialog's buttons
}
}  // namespace

// The equality tests let a box of width or height 0 match its own corner. With x = 10, width 5
// accepts 10 to 14 and width 0 accepts 10 alone.
bool coords_in_box(const GuiBox& box, const GuiPoint& p) {
    const bool in_x = p.x == box.x || (p.x > box.x && p.x < box.x + box.width);
    const bool in_y = p.y == box.y || (p.y > box.y && p.y < box.y + box.height);
    return in_x && in_y;
}

void GUI_HandleButtons(uint8_t enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_action, BUTTON_NAV_MASK, ALL_EVENTS, handle_buttons, nullptr);
    else
        BUTTON_UnregisterCallback(&button_action);
}

// The mask covers every button, not just the navigation ones, so the release of any button is
// swallowed while this handler is active.
void GUI_HandleModalButtons(uint8_t enable) {
    if (enable)
        BUTTON_RegisterCallback(&button_modalaction, 0xFFFFFFFF, ALL_EVENTS, _handle_modalbuttons_devo10,
                                nullptr);
    else
        BUTTON_UnregisterCallback(&button_modalaction);
}

void GUI_HandleInput(int source, int value) {
    if (!objSELECTED || objSELECTED->type != GuiType::TextSelect) return;
    auto* ts = static_cast<GuiTextSelect*>(objSELECTED);
    if (!ts->InputValueCB) return;
    ts->InputValueCB(objSELECTED, source, value, ts->cb_data);
    _GUI_Redraw(objSELECTED);
}

namespace {
// The touch walk over one list, from `first` to its end. A scrollable hands
// the point to its own rows, and their answer is final: an empty row list or
// rows that take no touch mean "not handled", never a walk from the top again.
int check_touch_list(const GuiPoint* point, int8_t long_press, GuiObject* first) {
    for (GuiObject* obj = first; obj; obj = obj->next) {
        if (obj->flags & OBJ_HIDDEN) continue;
        if (obj->type == GuiType::Scrollable) {
            if (coords_in_box(obj->box, *point))
                return check_touch_list(point, long_press, static_cast<GuiScrollable*>(obj)->head);
            continue;
        }
        if (!takes_touch(obj, *point)) continue;
        // The walk stops at the first object that takes the point. If a different one is still
        // pressed, the touch is dropped and later objects are not tried.
        if (objTOUCHED && objTOUCHED != obj) return 0;
        // Recorded before the widget is called and not undone if it returns 0, so the release can
        // still reach it.
        objTOUCHED = obj;
        return touch_object(obj, point, long_press);
    }
    return 0;
}
}  // namespace

// A given head is walked as it is. With null the walk starts at the modal object, so objects
// linked before it cannot be touched.
int _GUI_CheckTouch(const GuiPoint* point, int8_t long_press, GuiObject* head) {
    if (head) return check_touch_list(point, long_press, head);
    GuiObject* modal = GUI_IsModal();
    return check_touch_list(point, long_press, modal ? modal : objHEAD);
}

int GUI_CheckTouch(const GuiPoint* point, int8_t long_press) {
    return _GUI_CheckTouch(point, long_press, nullptr);
}

void GUI_TouchRelease() {
    GuiObject* obj = objTOUCHED;
    if (!obj) return;
    // Cleared first: the callbacks below may remove the object or open a dialog.
    objTOUCHED = nullptr;
    switch (obj->type) {
        case GuiType::Button: {
            auto* button = static_cast<GuiButton*>(obj);
            // Marked before the callback, because the callback may remove the button; `obj` is not
            // used after it.
            _GUI_Redraw(obj);
            if (button->CallBack) button->CallBack(obj, button->cb_data);
            break;
        }
        case GuiType::Label:
        case GuiType::Image:
        case GuiType::TextSelect:
        case GuiType::Keyboard:
        case GuiType::Scrollbar: touch_object(obj, nullptr, GUI_TOUCH_RELEASE); break;
        default: break;
    }
}
