// The emulator window: the display on the left, the read-outs of the inputs
// and channels on the right; the keyboard and mouse stand in for the
// transmitter's controls. Closing the window asks whether to save first.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cstdio>

#include "app/main.h"
#include "config/file_report.h"
#include "core/translate.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/display.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/keymap.h"
#include "emulator/host/display_box.h"
#include "emulator/host/host_window.h"
#include "emulator/host/readouts.h"
#include "emulator/host/telemetry_panel.h"
#include "emulator/host/window_title.h"
#include "gui/lcd.h"
#include "hal/power.h"

static_assert(KEY_ESCAPE == FL_Escape && KEY_ENTER == FL_Enter && KEY_KP_ENTER == FL_KP_Enter);
static_assert(KEY_LEFT == FL_Left && KEY_UP == FL_Up && KEY_RIGHT == FL_Right && KEY_DOWN == FL_Down);

namespace {
constexpr int LCD_PIXEL_W = DISPLAY_IMAGE_WIDTH;
constexpr int LCD_PIXEL_H = DISPLAY_IMAGE_HEIGHT;
constexpr int WINDOW_W = LCD_PIXEL_W + 320;
constexpr int WINDOW_H = std::max(LCD_PIXEL_H, 328);
constexpr int image_ypos = (WINDOW_H - LCD_PIXEL_H) / 2;

bool event_seen;

bool shift_held() { return (Fl::event_state() & FL_SHIFT) != 0; }

class mywin : public Fl_Window {
public:
    mywin(int w, int h) : Fl_Window(w, h) {}

    int get_button(int key) { return KEYMAP_GetButton(key, shift_held()); }

    int handle(int event) override {
        event_seen = true;
        switch (event) {
            case FL_SHORTCUT:
                // A key while no widget has the toolkit's focus: take it, so the
                // key's release comes here too.
                Fl::focus(this);
                [[fallthrough]];
            case FL_KEYDOWN:
                if (Fl::event_key() == FL_F + 2) {
                    TELEMPANEL_Toggle();
                    return 1;
                }
                redraw();
                KEYMAP_KeyDown(Fl::event_key(), Fl::event_text(), shift_held());
                return 1;
            case FL_KEYUP: KEYMAP_KeyUp(Fl::event_key()); return 1;
            case FL_PUSH:
                if (Fl_Window::handle(event)) return 1;  // a read-out taking a value
                Fl::focus(this);                         // ends typing into one
                [[fallthrough]];
            case FL_DRAG:
                KEYMAP_MouseDown(Fl::event_x(), Fl::event_y(), image_ypos, LCD_PIXEL_W, LCD_PIXEL_H);
                return 1;
            case FL_RELEASE: KEYMAP_MouseUp(); return 1;
            case FL_FOCUS: return 1;
            case FL_UNFOCUS:
                // Keys released while another window has the keyboard are never
                // reported here: let go of everything.
                KEYMAP_ReleaseAll();
                return 1;
            default: return Fl_Window::handle(event);
        }
    }
};

mywin* main_window;

void close_window(Fl_Widget*, void*) {
    char save_label[64];
    snprintf(save_label, sizeof save_label, "%s && %s\n", _tr("Save"), _tr("Exit"));
    // A failed save keeps the question up with the reason, so the change is
    // not lost unseen: the user may try again or choose "Exit" anyway.
    char message[200] = " ";
    bool failed = false;
    for (;;) {
        if (fl_choice("%s", save_label, _tr("Exit"), nullptr, message) != 0) PWR_Shutdown(failed ? 1 : 0);
        if (MAIN_SaveBeforePowerOff()) PWR_Shutdown(0);
        failed = true;
        snprintf(message, sizeof message, "%s", CONFIG_LastFileError());
    }
}
}  // namespace

bool HOSTWIN_TakeEventSeen() {
    const bool seen = event_seen;
    event_seen = false;
    return seen;
}

void LCD_Init() {
    // The controls and the display start from power-on.
    EMU_ResetInputs();
    KEYMAP_Init();
    DISPLAY_Init();
    if (!HOSTWIN_DisplayAvailable()) {
        fprintf(stderr, "txemu: no display to open a window on; running without a window\n");
    } else {
        Fl::visual(FL_RGB);
        main_window = new mywin(WINDOW_W, WINDOW_H);
        DISPLAYBOX_Create(0, image_ypos);
        READOUTS_Create();
        main_window->end();
        WINDOWTITLE_Attach(main_window);
        main_window->show();
        main_window->callback(close_window);
        Fl::add_check(update_channels);
        Fl::wait();
    }
    stick_reset_pending.store(1);
}
