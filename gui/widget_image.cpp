// Image objects, drawn into canvas 1.
#include "gui/widget_image.h"

#include <cstring>

#include "core/crc.h"
#include "gui/gui.h"
#include "gui/gui_internal.h"
#include "gui/lcd.h"

namespace {
// Shows a window of an image file in canvas 1, with the box kept in canvas pixels rather than
// screen units. Creation maps the canvas and stores the file pointer with a checksum of its name;
// drawing reads the file through that pointer each time. Both change calls share one routine,
// which skips identical requests and otherwise stores the new source and asks for a redraw.
uint32_t name_crc(const char* file) { return file ? Crc(file, strlen(file)) : 0; }

void set_transparent(GuiImage* obj) {
    if (LCD_ImageIsTransparent())
        obj->flags |= OBJ_TRANSPARENT;
    else
        obj->flags &= static_cast<uint8_t>(~OBJ_TRANSPARENT);
}

void change_image(GuiImage* obj, const char* file, uint16_t x_off, uint16_t y_off, bool replace) {
    const uint32_t crc = name_crc(file);
    // The pointer alone is not enough: a caller may write a new name into the same buffer, and the
    // checksum reveals that.
    if (file == obj->file && crc == obj->crc && x_off == obj->x_off && y_off == obj->y_off) return;
    if (replace) {
        uint16_t w = 0, h = 0;
        LCD_SetMappedWindow(1);
        // If the size cannot be read, the box keeps its old size, but the new file is still
        // stored.
        if (LCD_ImageDimensions(file, &w, &h)) {
            GuiBox& b = obj->box;
            // Clears only what the new image leaves uncovered. Going from 60 x 50 to 40 x 30 wipes
            // a 60 x 20 strip below, then a 20 x 30 strip at the right.
            if (h < b.height) LCD_FillRect(b.x, b.y + h, b.width, b.height - h, 0);
            if (w < b.width) LCD_FillRect(b.x + w, b.y, b.width - w, h < b.height ? h : b.height, 0);
            b.width = w;
            b.height = h;
        }
        LCD_SetMappedWindow(0);
    }
    obj->crc = crc;
    obj->file = file;
    obj->x_off = x_off;
    obj->y_off = y_off;
    set_transparent(obj);
    _GUI_Redraw(obj);
}
}  // namespace

GuiObject* GUI_CreateImageOffset(GuiImage* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                 uint16_t x_off, uint16_t y_off, const char* file,
                                 GuiLabelPressCallback CallBack, const void* cb_data) {
    *obj = GuiImage{};
    obj->file = file;
    obj->x_off = x_off;
    obj->y_off = y_off;
    obj->callback = CallBack;
    obj->cb_data = cb_data;
    obj->crc = name_crc(file);
    uint8_t flags = CallBack ? OBJ_SELECTABLE : 0;
    if (LCD_ImageIsTransparent()) flags |= OBJ_TRANSPARENT;
    gui_init_object(obj, x, y, width, height, GuiType::Image, flags);
    LCD_CreateMappedWindow(1, x, y, width, height);
    obj->box = {0, 0, static_cast<uint16_t>(width * LCD_UNIT_W), static_cast<uint16_t>(height * LCD_UNIT_H)};
    return obj;
}

void GUI_DrawImage(GuiObject* obj) {
    auto* image = static_cast<GuiImage*>(obj);
    const GuiBox& b = obj->box;
    LCD_SetMappedWindow(1);
    // Clears one pixel more on each side, which also removes the selection frame of an earlier
    // draw.
    LCD_FillRect(b.x - 1, b.y - 1, b.width + 2, b.height + 2, 0);
    if (image->file)
        LCD_DrawWindowedImageFromFile(b.x, b.y, image->file, b.width, b.height, image->x_off, image->y_off);
    if (obj == objSELECTED) LCD_DrawRect(b.x - 1, b.y - 1, b.width + 2, b.height + 2, 1);
    LCD_SetMappedWindow(0);
}

int GUI_TouchImage(GuiObject* obj, const GuiPoint*, int8_t press_type) {
    auto* image = static_cast<GuiImage*>(obj);
    // The touch counts as handled even without a callback.
    if (image->callback) image->callback(obj, press_type, image->cb_data);
    return 1;
}

void GUI_ChangeImage(GuiImage* obj, const char* file, uint16_t x_off, uint16_t y_off) {
    change_image(obj, file, x_off, y_off, false);
}

void GUI_ReplaceImage(GuiImage* obj, const char* file, uint16_t x_off, uint16_t y_off) {
    change_image(obj, file, x_off, y_off, true);
}
