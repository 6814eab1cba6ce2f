// Image objects: a window of a PBM file drawn into the display's canvas.
#pragma once

#include <cstdint>

#include "gui/gui_object.h"
#include "gui/label.h"

struct GuiImage : GuiObject {
    const char* file;  // owned by the caller
    uint16_t x_off, y_off;
    uint32_t crc;  // of the file name's bytes
    GuiLabelPressCallback callback;
    const void* cb_data;
};

// The box becomes the canvas's pixel box (0, 0, width x 12, height x 18).
GuiObject* GUI_CreateImageOffset(GuiImage* obj, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                 uint16_t x_off, uint16_t y_off, const char* file,
                                 GuiLabelPressCallback CallBack, const void* cb_data);
void GUI_DrawImage(GuiObject* obj);
int GUI_TouchImage(GuiObject* obj, const GuiPoint* point, int8_t press_type);
void GUI_ChangeImage(GuiImage* obj, const char* file, uint16_t x_off, uint16_t y_off);
// As GUI_ChangeImage, and the box takes the new image's size (clearing what it uncovers).
void GUI_ReplaceImage(GuiImage* obj, const char* file, uint16_t x_off, uint16_t y_off);
