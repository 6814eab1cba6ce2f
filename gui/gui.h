// The retained GUI: one ordered list of objects in storage the screens
// supply, dirty-flag redrawing, a selection moved by the navigation buttons,
// Enter acting as a touch of the selected object, and modal objects.
#pragma once

#include <cstdint>

#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/gui_object.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/rect.h"
#include "gui/scrollable.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"
#include "gui/widget_image.h"
#include "gui/xygraph.h"

// What the next refresh draws; held in FullRedraw.
enum RedrawKind : uint8_t {
    REDRAW_PARTIAL = 0,      // only the dirty objects
    REDRAW_FULL = 1,         // everything, unless a dialog is showing
    REDRAW_FULL_FORCED = 2,  // everything, dialog or not
};
extern uint8_t FullRedraw;

// Back to power-on: empty list, no selection, no dialog, handlers unlinked.
void GUI_Init();
// Back to power-on for the GUI subsystem: GUI_Init, no image kept, the
// built-in fonts set up again and the text state at its start (default font,
// white, at 0,0).
void GUI_Reset();

// ---- the object list ---------------------------------------------------------
void GUI_RemoveObj(GuiObject* obj);
// `obj` and every object after it.
void GUI_RemoveHierObjects(GuiObject* obj);
void GUI_RemoveAllObjects();
void GUI_SetHidden(GuiObject* obj, bool hidden);
bool GUI_IsEmpty();
// Whether `obj` is linked in the list or in a scrollable's row list.
bool GUI_IsObjectInList(const GuiObject* obj);

// ---- drawing -----------------------------------------------------------------
void _GUI_Redraw(GuiObject* obj);  // marks it dirty
void GUI_RedrawAllObjects();
void GUI_DrawObject(GuiObject* obj);
// Every visible object of the current list (the scrollable uses it on its rows).
void GUI_DrawObjects();
void GUI_DrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h);
void _GUI_RefreshScreen(GuiObject* list);
void GUI_RefreshScreen();
void GUI_DrawScreen();
bool GUI_ObjectNeedsRedraw(GuiObject* obj);
bool GUI_IsSelectable(GuiObject* obj);
void GUI_GetSize(GuiObject* obj, uint16_t* width, uint16_t* height);
// The dialog if one is up, else the first visible modal object, else none.
GuiObject* GUI_IsModal();

// ---- selection ---------------------------------------------------------------
GuiObject* GUI_GetSelected();
GuiObject* GUI_SetSelected(GuiObject* obj);
void GUI_SetSelectable(GuiObject* obj, bool selectable);
GuiObject* GUI_Select1stSelectableObj();
GuiObject* GUI_GetNextSelectable(GuiObject* obj);
GuiObject* GUI_GetPrevSelectable(GuiObject* obj);
void GUI_SelectionNotify(void (*notify_cb)(GuiObject* obj));

// ---- buttons and input -------------------------------------------------------
void GUI_HandleButtons(uint8_t enable);
void GUI_HandleModalButtons(uint8_t enable);
// A moved input reaches the selected text selector's input callback.
void GUI_HandleInput(int source, int value);
int _GUI_CheckTouch(const GuiPoint* point, int8_t long_press, GuiObject* head);
int GUI_CheckTouch(const GuiPoint* point, int8_t long_press);
void GUI_TouchRelease();
