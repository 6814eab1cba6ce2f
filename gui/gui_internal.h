// Toolkit state shared by the files of the GUI; screens use gui/gui.h.
#pragma once

#include "core/buttons.h"
#include "gui/gui.h"

extern GuiObject* objHEAD;         // first object of the current list
extern GuiObject* objSELECTED;     // holds the selection
extern GuiObject* objTOUCHED;      // being pressed, until the release
extern GuiDialog* objDIALOG;       // the dialog on screen (at most one)
extern GuiObject* objModalButton;  // what Exit presses while a dialog is up
extern void (*select_notify)(GuiObject* obj);

// Fills the header and links the object at the tail of the current list.
void gui_init_object(GuiObject* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height, GuiType type,
                     uint8_t flags);
void connect_object(GuiObject* obj);
// Whether (x, y) is in the box; the right and bottom edges are outside.
bool coords_in_box(const GuiBox& box, const GuiPoint& point);
// Widget state outside the list: the dialog's remembered selection.
void gui_dialog_reset();
void gui_select_direct(GuiObject* obj);  // no notify, no redraw

// The navigation buttons' bits.
constexpr uint32_t BUT_LEFT_M = CHAN_ButtonMask(BUT_LEFT);
constexpr uint32_t BUT_RIGHT_M = CHAN_ButtonMask(BUT_RIGHT);
constexpr uint32_t BUT_DOWN_M = CHAN_ButtonMask(BUT_DOWN);
constexpr uint32_t BUT_UP_M = CHAN_ButtonMask(BUT_UP);
constexpr uint32_t BUT_ENTER_M = CHAN_ButtonMask(BUT_ENTER);
constexpr uint32_t BUT_EXIT_M = CHAN_ButtonMask(BUT_EXIT);
