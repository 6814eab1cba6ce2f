// Dialogs: modal boxes with a message and "Ok" / "Cancel".
#include "gui/dialog.h"

#include "core/theme.h"
#include "core/translate.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
// There is one slot for the selection. GUI_CreateDialog fills it, and DialogClose empties it
// before running the callback.
GuiObject* previous_selected_obj;  // selected when the dialog opened

constexpr uint16_t BUTTON_ROW_FROM_BOTTOM = 4;
constexpr uint16_t DIALOG_BUTTON_HEIGHT = 1;

// The button keeps the untranslated key as its data, and the translation is looked up at each
// drawing.
const char* dlgbut_str_cb(GuiObject*, const void* data) { return _tr(static_cast<const char*>(data)); }
void dlgbut_pressok_cb(GuiObject*, const void*) {
    // The press closes whichever dialog objDIALOG names at that moment; with none up it does
    // nothing.
    if (objDIALOG) DialogClose(objDIALOG, 1);
}
void dlgbut_presscancel_cb(GuiObject*, const void*) {
    if (objDIALOG) DialogClose(objDIALOG, 0);
}

// A frame of characters, each two units: " ---- " on top and bottom, "l    l" between.
void draw_frame(const GuiDialog* dialog) {
    const GuiBox& b = dialog->box;
    if (b.x >= LCD_WIDTH) return;
    const int avail = LCD_WIDTH - b.x;
    // The width is cut at the display's right edge, which also keeps n within the two buffers. A
    // frame needs both end characters, hence the minimum of 2.
    const int n = (b.width < avail ? b.width : avail) / 2;
    if (n < 2) return;
    char edge[LCD_WIDTH / 2 + 1];
    char middle[LCD_WIDTH / 2 + 1];
    for (int i = 0; i < n; i++) {
        const bool end = i == 0 || i == n - 1;
        edge[i] = end ? ' ' : '-';
        middle[i] = end ? 'l' : ' ';
    }
    edge[n] = middle[n] = '\0';
    // The lower edge takes the last two units. With y = 4 and height 12 it is at 14, and the sides
    // are printed at 6, 8, 10 and 12.
    const int bottom = b.y + b.height - 2;
    LCD_PrintStringXY(b.x, b.y, edge);
    for (int y = b.y + 2; y < bottom; y += 2) LCD_PrintStringXY(b.x, y, middle);
    if (bottom > b.y) LCD_PrintStringXY(b.x, bottom, edge);
}
}  // namespace

void gui_dialog_reset() { previous_selected_obj = nullptr; }

GuiObject* GUI_CreateDialog(GuiDialog* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const char* title, GuiDialogStrCallback string_cb, GuiDialogDoneCallback CallBack,
                            int buttons, const void* data) {
    *obj = GuiDialog{};
    gui_init_object(obj, x, y, width, height, GuiType::Dialog, OBJ_MODAL);
    obj->title = title;
    obj->string_cb = string_cb;
    obj->CallBack = CallBack;
    obj->cbData = data;
    obj->txtbox.x = static_cast<uint16_t>(x + 4);

    const uint16_t by = static_cast<uint16_t>(y + height - BUTTON_ROW_FROM_BOTTOM);
    // The button created last starts out selected, so a dialog with both buttons opens on
    // "Cancel". It stays null when no button is made.
    GuiObject* last = nullptr;
    switch (buttons) {
        case dtOkCancel:
            GUI_CreateButton(&obj->but1, x + 6, by, BUTTON_KIND_TEXT, dlgbut_str_cb, dlgbut_pressok_cb, "Ok");
            last = GUI_CreateButton(&obj->but2, x + width - 20, by, BUTTON_KIND_TEXT, dlgbut_str_cb,
                                    dlgbut_presscancel_cb, "Cancel");
            break;
        case dtOk:
            // 6 units are "Ok" plus the selection marker in the default font, three characters of
            // 2 units; the 14 below is the same sum for "Cancel". Subtracting them centres the
            // button with its marker.
            last = GUI_CreateButton(&obj->but1, x + (width - 6) / 2, by, BUTTON_KIND_TEXT, dlgbut_str_cb,
                                    dlgbut_pressok_cb, "Ok");
            break;
        case dtCancel:
            last = GUI_CreateButton(&obj->but1, x + (width - 14) / 2, by, BUTTON_KIND_TEXT, dlgbut_str_cb,
                                    dlgbut_presscancel_cb, "Cancel");
            break;
        default: break;
    }
    objDIALOG = obj;
    GUI_HandleModalButtons(1);
    // The old selection must be saved before gui_select_direct moves it to the dialog's button.
    previous_selected_obj = objSELECTED;
    gui_select_direct(last);
    objModalButton = last;
    return obj;
}

void GUI_DrawDialog(GuiObject* obj) {
    auto* dialog = static_cast<GuiDialog*>(obj);
    const LabelDesc& body = Display.labels[DIALOGBODY_FONT];
    LCD_SetFont(body.font);
    // A full redraw has cleared the frame too; otherwise only the old text goes.
    if (dialog->txtbox.width && dialog->txtbox.height && FullRedraw == REDRAW_PARTIAL)
        GUI_DialogDrawBackground(dialog->txtbox.x, dialog->txtbox.y, dialog->txtbox.width,
                                 dialog->txtbox.height);
    else
        draw_frame(dialog);
    const char* text =
        dialog->string_cb ? dialog->string_cb(obj, dialog->cbData) : static_cast<const char*>(dialog->cbData);
    if (!text) text = "";
    LCD_SetFontColor(body.font_color);
    uint16_t w = 0, h = 0;
    LCD_GetStringDimensions(text, &w, &h);
    // Centres the text in the height left over by the button: a box at y = 10 of height 20 with
    // text 4 high gives 10 + (20 - 4 - 1) / 2 = 17. Text taller than the box can give a negative
    // row, which is held at 0 before the unsigned cast.
    const int ty = obj->box.y + (obj->box.height - h - DIALOG_BUTTON_HEIGHT) / 2;
    dialog->txtbox.y = static_cast<uint16_t>(ty < 0 ? 0 : ty);
    // This size tells the next partial redraw how much to blank, since the new text may be shorter
    // than the old.
    dialog->txtbox.width = w;
    dialog->txtbox.height = h;
    LCD_PrintStringXY(dialog->txtbox.x, dialog->txtbox.y, text);
    // Puts the default font colour back, because the colour is shared text state that later
    // printing would inherit.
    LCD_SetFontColor(Display.labels[DEFAULT_FONT_INDEX].font_color);
}

void GUI_DialogDrawBackground(uint16_t x, uint16_t y, uint16_t w, uint16_t h) {
    // This test has to precede the subtraction, so that the remaining width is positive and the
    // spaces fit the buffer.
    if (x >= LCD_WIDTH) return;
    if (w > LCD_WIDTH - x) w = static_cast<uint16_t>(LCD_WIDTH - x);
    char spaces[LCD_WIDTH / 2 + 1];
    // Sizes are in units and a space covers two each way: 10 x 4 becomes two rows of five spaces.
    const int n = w / 2;
    for (int i = 0; i < n; i++) spaces[i] = ' ';
    spaces[n] = '\0';
    for (int row = 0; row < h / 2; row++) LCD_PrintStringXY(x, y + 2 * row, spaces);
}

void DialogClose(GuiDialog* dialog, uint8_t result) {
    // The callback and its data are copied out before the dialog is removed, so the callback may
    // open a new dialog in the same storage.
    GuiDialogDoneCallback done = dialog->CallBack;
    // Without a string callback the data was the text, not the callback's.
    void* data = dialog->string_cb ? const_cast<void*>(dialog->cbData) : nullptr;
    GuiObject* previous = previous_selected_obj;
    // Emptied so that, after the callback, a non-null slot can only be a selection saved by a
    // newly opened dialog.
    previous_selected_obj = nullptr;
    GUI_RemoveObj(dialog);
    if (done) done(result, data);
    if (objDIALOG) {
        // The callback opened another dialog: it restores the selection later.
        if (!previous_selected_obj) previous_selected_obj = previous;
        return;
    }
    // The callback may have removed the object (a page change, say).
    if (previous && GUI_IsObjectInList(previous)) GUI_SetSelected(previous);
}
