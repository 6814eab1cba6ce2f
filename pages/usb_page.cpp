// "USB": shows the file system to a host as a drive until Enter is pressed
// again, then reloads the model, which the host may have changed.
#include "config/model_config.h"
#include "core/buttons.h"
#include "core/records.h"
#include "core/tfp_format.h"
#include "core/theme.h"
#include "core/translate.h"
#include "core/usb_wait.h"
#include "gui/gui.h"
#include "hal/peripherals.h"
#include "pages/page_memory.h"
#include "pages/pages.h"

namespace {
struct UsbObjs {
    GuiLabel text;
};

// Registered in PAGE_USBInit() and removed in PAGE_USBExit(), so Enter has this meaning only while
// the page is open.
ButtonListener usb_action;
bool usb_active;
// Static because text_cb() returns a pointer to it.
char text[120];

const char* text_cb(GuiObject*, const void*) {
    // Names what Enter will do next, so it reads "Off" while the drive is on.
    tfp_snprintf(text, sizeof(text), "%s %s", _tr("Press ENT to turn \nUSB drive"),
                 usb_active ? _tr("Off") : _tr("On"));
    return text;
}

void redraw() { _GUI_Redraw(&PAGE_Objs<UsbObjs>().text); }

int enter_cb(uint32_t, uint8_t flags, void*) {
    // Acts on the release; the press is consumed.
    if (flags != BUTTON_RELEASE) return 1;
    usb_active = true;
    redraw();
    // The waits below block this callback, so the new text must be drawn now.
    GUI_RefreshScreen();
    // Stores unsaved model edits before the host gets the drive; the reload below would otherwise
    // lose them.
    CONFIG_SaveModelIfNeeded();
    USB_Enable(0, 1);
    // Waits for a full press and release, so the press that ends USB mode is not left over for the
    // page.
    wait_release();
    wait_press();
    wait_release();
    // The host must lose the drive before the model file is read again.
    USB_Disable();
    CONFIG_ReadModel(Transmitter.current_model);
    usb_active = false;
    redraw();
    return 1;
}

int action_cb(uint32_t buttons, uint8_t flags, void*) {
    if (PAGE_IsRelease(flags)) return 1;
    if (!PAGE_IsButton(buttons, BUT_EXIT)) return 0;
    PAGE_ChangeByID(PAGEID_MENU, 0);
    return 1;
}
}  // namespace

void PAGE_USBInit(int8_t) {
    PAGE_SetModal(0);
    PAGE_SetActionCB(action_cb);
    PAGE_RemoveAllObjects();
    usb_active = false;
    PAGE_ShowHeader(_tr("USB"));
    UsbObjs& gui = PAGE_ClearObjs<UsbObjs>();
    const LabelDesc plain = PAGE_ThemeLabel(DEFAULT_FONT_INDEX);
    GUI_CreateLabelBox(&gui.text, 0, 6, 66, 20, &plain, text_cb, nullptr, nullptr);
    BUTTON_RegisterCallback(&usb_action, BUTTON_ENTER_ONLY_MASK,
                            BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY, enter_cb, nullptr);
}

void PAGE_USBEvent() {}

void PAGE_USBExit() { BUTTON_UnregisterCallback(&usb_action); }
