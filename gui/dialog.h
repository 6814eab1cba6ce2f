// Dialogs: a framed message with "Ok" and/or "Cancel", modal until answered.
#pragma once

#include "gui/button.h"
#include "gui/gui_object.h"

using GuiDialogStrCallback = const char* (*)(GuiObject* obj, const void* data);
// result: 1 Ok, 0 Cancel.
using GuiDialogDoneCallback = void (*)(uint8_t result, void* data);

enum DialogType { dtOk = 0, dtCancel = 1, dtOkCancel = 2, dtNone = 3 };

struct GuiDialog : GuiObject {
    GuiBox txtbox;  // the text area of the last drawing; size 0 before the first
    GuiButton but1;
    GuiButton but2;
    const char* title;  // kept, not drawn on this display
    GuiDialogStrCallback string_cb;
    GuiDialogDoneCallback CallBack;
    const void* cbData;
};

GuiObject* GUI_CreateDialog(GuiDialog* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const char* title, GuiDialogStrCallback string_cb, GuiDialogDoneCallback CallBack,
                            int buttons, const void* data);
void GUI_DrawDialog(GuiObject* obj);
// The background painter while a dialog is up: rows of spaces.
void GUI_DialogDrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h);
void DialogClose(GuiDialog* dialog, uint8_t result);
