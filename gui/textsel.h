// Text selectors: a value that Left and Right step (by one, or by a big step
// on every repeat of a held button) and that Enter may activate.
#pragma once

#include "core/label_desc.h"
#include "gui/gui_object.h"

// direction: 0 only asks for the text; -1 / +1 one step; -2 / +2 one big step.
using GuiSelectValueCallback = const char* (*)(GuiObject* obj, int dir, void* data);
using GuiSelectCallback = void (*)(GuiObject* obj, void* data);
using GuiSelectInputCallback = void (*)(GuiObject* obj, int src, int value, void* data);

enum { TEXTSELECT_PLATE = 4 };  // the kind every screen uses; 0..3 carry images

// Press states.
enum : uint8_t {
    TEXTSELECT_IDLE = 0,
    TEXTSELECT_DEC = 1,
    TEXTSELECT_INC = 2,
    TEXTSELECT_ACTIVATE = 4,
    TEXTSELECT_HELD = 0x80,  // the value moved while the button was held
};
// Enable bits.
enum : uint8_t { TEXTSELECT_ENABLED = 0x01, TEXTSELECT_PRESSABLE = 0x02 };

struct GuiTextSelect : GuiObject {
    const void* button;  // the kind's image record; none for the plate kind
    uint8_t state;
    uint32_t type;
    GuiSelectValueCallback ValueCB;
    GuiSelectCallback SelectCB;
    GuiSelectInputCallback InputValueCB;
    void* cb_data;
    LabelDesc desc;
    uint8_t enable;
};

// Does not clear the record (only its stale hidden/modal/row bits): screens
// clear their storage on entry.
GuiObject* GUI_CreateTextSelectPlate(GuiTextSelect* obj, uint16_t x, uint16_t y, uint16_t width,
                                     uint16_t height, const LabelDesc* desc, GuiSelectCallback select_cb,
                                     GuiSelectValueCallback value_cb, void* data);
GuiObject* GUI_CreateTextSourcePlate(GuiTextSelect* obj, uint16_t x, uint16_t y, uint16_t width,
                                     uint16_t height, const LabelDesc* desc, GuiSelectCallback select_cb,
                                     GuiSelectValueCallback value_cb, GuiSelectInputCallback input_cb,
                                     void* data);
// The image kinds 0..3 (no screen of this build uses them).
GuiObject* GUI_CreateTextSelect(GuiTextSelect* obj, uint16_t x, uint16_t y, unsigned kind,
                                GuiSelectCallback select_cb, GuiSelectValueCallback value_cb, void* data);
GuiObject* GUI_CreateTextSource(GuiTextSelect* obj, uint16_t x, uint16_t y, unsigned kind,
                                GuiSelectCallback select_cb, GuiSelectValueCallback value_cb,
                                GuiSelectInputCallback input_cb, void* data);
void GUI_DrawTextSelect(GuiObject* obj);
// button: 13 Left, 14 Right, 17 Enter; long_press as for the touch.
int GUI_PressTextSelect(GuiObject* obj, unsigned button, int8_t long_press);
// long_press: negative a release, 0 a press, positive a repeat of a held button.
int GUI_TouchTextSelect(GuiObject* obj, const GuiPoint* point, int8_t long_press);
void GUI_TextSelectEnable(GuiTextSelect* obj, bool enable);
bool GUI_IsTextSelectEnabled(GuiObject* obj);
void GUI_TextSelectEnablePress(GuiTextSelect* obj, bool enable);
// The stepping rule of every value callback.
int32_t GUI_TextSelectHelper(int32_t value, int32_t min, int32_t max, int dir, uint32_t shortstep,
                             uint32_t longstep, bool* _changed);
