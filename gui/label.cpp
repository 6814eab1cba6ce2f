// Labels and the text drawing shared by every text widget.
#include "gui/label.h"

#include "core/theme.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
// A null from the callback, or a null cb_data without one, becomes an empty string, so the
// measuring and printing code gets a real string.
const char* label_text(GuiLabel* label) {
    const char* text = label->strCallback ? label->strCallback(label, label->cb_data)
                                          : static_cast<const char*>(label->cb_data);
    return text ? text : "";
}
}  // namespace

GuiObject* GUI_CreateLabelBox(GuiLabel* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              const LabelDesc* desc, GuiStrCallback strCallback,
                              GuiLabelPressCallback pressCallback, const void* data) {
    *obj = GuiLabel{};
    // Only a label with a press callback is created with OBJ_SELECTABLE.
    gui_init_object(obj, x, y, width, height, GuiType::Label, pressCallback ? OBJ_SELECTABLE : 0);
    if (desc) obj->desc = *desc;
    // A label sized by its text has no box to decorate.
    if ((width == 0 || height == 0) && obj->desc.style != LABEL_UNDERLINE) obj->desc.style = LABEL_NO_BOX;
    obj->strCallback = strCallback;
    obj->pressCallback = pressCallback;
    obj->cb_data = data;
    // This has to follow the copy of desc: font 0 means none was chosen, whether desc was null or
    // left the field empty.
    if (obj->desc.font == 0) obj->desc.font = Display.labels[DEFAULT_FONT_INDEX].font;
    return obj;
}

void GUI_DrawLabel(GuiObject* obj) {
    auto* label = static_cast<GuiLabel*>(obj);
    // The helper measures and prints in the current font, so the label's own font must be set
    // first.
    LCD_SetFont(label->desc.font);
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, obj->box.width, obj->box.height, label_text(label),
                        &label->desc, obj == objSELECTED);
}

int GUI_TouchLabel(GuiObject* obj, const GuiPoint*, int8_t press_type) {
    auto* label = static_cast<GuiLabel*>(obj);
    if (label->pressCallback) label->pressCallback(obj, press_type, label->cb_data);
    return 1;
}

void GUI_SetLabelDesc(GuiLabel* obj, const LabelDesc* desc) {
    const LabelDesc& d = obj->desc;
    // Only a difference in these five fields asks for a redraw; desc is copied in either case.
    if (d.font != desc->font || d.style != desc->style || d.font_color != desc->font_color ||
        d.fill_color != desc->fill_color || d.outline_color != desc->outline_color)
        _GUI_Redraw(obj);
    obj->desc = *desc;
}

void GUI_DrawLabelHelper(uint16_t x, uint16_t y, uint16_t width, uint16_t height, const char* text,
                         const LabelDesc* desc, bool is_selected) {
    if (!text) text = "";
    uint16_t text_w = 0, text_h = 0, mark_w = 0, mark_h = 0;
    LCD_GetStringDimensions(text, &text_w, &text_h);
    LCD_GetCharDimensions(GUI_MARKER_CHAR, &mark_w, &mark_h);
    // The automatic width leaves room for the marker even when none is drawn. With a text 10 wide
    // and a marker 1 wide, 11 units are cleared, which also wipes the last character of the
    // shifted text once the selection moves away.
    text_w += mark_w;
    if (width == 0) width = text_w;
    if (height == 0) height = text_h;
    // A null desc never gets the marker, even when selected. In the marker branch width and height
    // go unused, as nothing is cleared.
    if (desc && (desc->style == LABEL_INVERTED || (desc->style != LABEL_FILL && is_selected))) {
        LCD_PrintCharXY(x, y, GUI_MARKER_CHAR);
        x += mark_w;
    } else {
        GUI_DrawBackground(x, y, width, height);
    }
    LCD_PrintStringXY(x, y, text);
}
