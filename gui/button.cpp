// Buttons: pressed by Enter, acting on its release.
#include "gui/button.h"

#include "core/theme.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
constexpr GuiButtonSize text_button_size{1, 1};

// Returns null for a kind with no size record, so the size getters below answer 0 and
// GUI_CreateButton leaves the box empty; GUI_DrawButton then sizes the button from its text.
const GuiButtonSize* kind_size(unsigned kind) {
    return kind == BUTTON_KIND_TEXT ? &text_button_size : nullptr;
}
}  // namespace

uint16_t GUI_ButtonWidth(unsigned kind) {
    const GuiButtonSize* s = kind_size(kind);
    return s ? s->width : 0;
}

uint16_t GUI_ButtonHeight(unsigned kind) {
    const GuiButtonSize* s = kind_size(kind);
    return s ? s->height : 0;
}

GuiObject* GUI_CreateButton(GuiButton* obj, uint16_t x, uint16_t y, unsigned kind, GuiStrCallback strCallback,
                            GuiButtonCallback CallBack, const void* data) {
    *obj = GuiButton{};
    obj->image = kind_size(kind);
    gui_init_object(obj, x, y, GUI_ButtonWidth(kind), GUI_ButtonHeight(kind), GuiType::Button,
                    OBJ_TRANSPARENT | OBJ_SELECTABLE);
    obj->desc.font = Display.labels[DEFAULT_FONT_INDEX].font;
    obj->strCallback = strCallback;
    obj->CallBack = CallBack;
    obj->cb_data = data;
    obj->enable = 1;
    return obj;
}

GuiObject* GUI_CreateButtonPlateText(GuiButton* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                     const LabelDesc* desc, GuiStrCallback strCallback,
                                     GuiButtonCallback CallBack, const void* data) {
    // The plain button has to be made first: GUI_CreateButton resets the whole object and sets the
    // 1 x 1 box and the default font, which are replaced below. A null desc keeps that default
    // font.
    GUI_CreateButton(obj, x, y, BUTTON_KIND_TEXT, strCallback, CallBack, data);
    if (desc) obj->desc = *desc;
    obj->box.width = width;
    obj->box.height = height;
    return obj;
}

void GUI_DrawButton(GuiObject* obj) {
    auto* button = static_cast<GuiButton*>(obj);
    // The callback is asked at each drawing, so the label can change between redraws without
    // touching the button.
    const char* text = button->strCallback ? button->strCallback(obj, button->cb_data)
                                           : static_cast<const char*>(button->cb_data);
    if (!text) text = "";
    // The font must be chosen before measuring, since both dimension calls use the current font's
    // cell size.
    LCD_SetFont(button->desc.font);
    uint16_t w = obj->box.width, h = obj->box.height;
    uint16_t tw = 0, th = 0, mw = 0, mh = 0;
    LCD_GetStringDimensions(text, &tw, &th);
    if (w == 0) w = tw;
    if (h == 0) h = th;
    // A box smaller than its text (the plain button's is 1 x 1) is cleared
    // as wide as the text with the selection marker in front, so the text
    // of the other state leaves nothing behind.
    LCD_GetCharDimensions(GUI_MARKER_CHAR, &mw, &mh);
    // In the default font, whose cell is 2 units, "Ok" is 4 units wide and the marker 2, so a 1 x
    // 1 box is cleared as 6 x 2.
    if (w < tw + mw) w = static_cast<uint16_t>(tw + mw);
    if (h < th) h = th;
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, w, h, text, &button->desc, obj == objSELECTED);
}

void GUI_ButtonEnable(GuiObject* obj, bool enable) {
    auto* button = static_cast<GuiButton*>(obj);
    // An unchanged state returns early and causes no redraw.
    if (button->enable == (enable ? 1 : 0)) return;
    button->enable = enable ? 1 : 0;
    _GUI_Redraw(obj);
}

bool GUI_IsButtonEnabled(GuiObject* obj) { return static_cast<GuiButton*>(obj)->enable; }
