// The emulator window. For now it shows an empty display area and takes the
// power-off keys and the window manager's close button.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>

#include "config/model_config.h"
#include "config/tx_settings.h"
#include "core/target.h"
#include "emulator/common/clock_tick.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/host/host_window.h"
#include "gui/lcd.h"

namespace {
constexpr int LCD_PIXEL_W = 396;
constexpr int LCD_PIXEL_H = 234;
constexpr int WINDOW_W = LCD_PIXEL_W + 320;
constexpr int WINDOW_H = 328;

bool event_seen;

class mywin : public Fl_Window {
public:
    mywin(int w, int h) : Fl_Window(w, h) {}
    int handle(int event) override {
        event_seen = true;
        switch (event) {
        case FL_KEYDOWN: {
            const char* text = Fl::event_text();
            if (strcmp(text, "'") == 0 || strcmp(text, "\\") == 0) EMU_SetPowerDown();
            return 1;
        }
        case FL_KEYUP: return 1;
        case FL_FOCUS:
        case FL_UNFOCUS: return 1;
        default: return Fl_Window::handle(event);
        }
    }
};

mywin* main_window;

void close_window(Fl_Widget*, void*) {
    char save_label[64];
    snprintf(save_label, sizeof save_label, "%s && %s\n", "Save", "Exit");
    const int choice = fl_choice(" ", save_label, "Exit", nullptr);
    if (choice == 0) {
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
    }
    PWR_Shutdown();
}
}  // namespace

bool HOSTWIN_TakeEventSeen() {
    const bool seen = event_seen;
    event_seen = false;
    return seen;
}

void LCD_Init() {
    Fl::visual(FL_RGB);
    main_window = new mywin(WINDOW_W, WINDOW_H);
    auto* display = new Fl_Box(0, (WINDOW_H - LCD_PIXEL_H) / 2, LCD_PIXEL_W, LCD_PIXEL_H);
    display->box(FL_FLAT_BOX);
    display->color(FL_BLACK);
    main_window->end();
    main_window->show();
    main_window->callback(close_window);
    Fl::wait();
    stick_reset_pending.store(1);
}
