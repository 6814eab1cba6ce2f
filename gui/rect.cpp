// Rectangles.
#include "gui/rect.h"

#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

// The flags are 0, so a rectangle cannot be selected. A null desc leaves the zeroed style of the
// fresh object.
GuiObject* GUI_CreateRectCB(GuiRect* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                            const LabelDesc* desc, GuiRectCallback CallBack, const void* data) {
    *obj = GuiRect{};
    gui_init_object(obj, x, y, width, height, GuiType::Rect, 0);
    if (desc) obj->desc = *desc;
    obj->CallBack = CallBack;
    obj->cb_data = data;
    return obj;
}

GuiObject* GUI_CreateRect(GuiRect* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                          const LabelDesc* desc) {
    return GUI_CreateRectCB(obj, x, y, width, height, desc, nullptr, nullptr);
}

void GUI_DrawRect(GuiObject* obj) {
    auto* rect = static_cast<GuiRect*>(obj);
    const GuiBox& b = obj->box;
    // LABEL_BOX shows the background inside its border and ignores fill_color; other styles are
    // filled.
    const bool outline = rect->desc.style == LABEL_BOX;
    if (outline)
        GUI_DrawBackground(b.x, b.y, b.width, b.height);
    else
        LCD_FillRect(b.x, b.y, b.width, b.height, rect->desc.fill_color);
    // A filled box gets a border only if its colour differs from the fill, since it would not show
    // otherwise.
    if (outline || rect->desc.fill_color != rect->desc.outline_color)
        LCD_DrawRect(b.x, b.y, b.width, b.height, rect->desc.outline_color);
    // Runs last, so whatever the callback draws lands on top of the box.
    if (rect->CallBack) rect->CallBack(obj, rect->cb_data);
}
