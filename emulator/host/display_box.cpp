#include "emulator/host/display_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <cstdint>

#include "emulator/common/display.h"
#include "hal/clock.h"

namespace {
constexpr int W = DISPLAY_IMAGE_WIDTH;
constexpr int H = DISPLAY_IMAGE_HEIGHT;

uint8_t scaled[W * H * 3];

class image_box : public Fl_Box {
public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override {
        const DisplayRect all{0, 0, W - 1, H - 1};
        // Our own partial damage: only what really changed in the area the
        // frame buffer wrote. Anything else (an expose, the window's own
        // redraw): all of it.
        DisplayRect area = all;
        if (damage() == FL_DAMAGE_USER1) {
            area = DISPLAY_RenderArea(scaled, pending);
        } else {
            DISPLAY_RenderArea(scaled, all);
        }
        pending = DisplayRect{};
        if (area.empty()) return;
        const int w = area.x1 - area.x0 + 1, h = area.y1 - area.y0 + 1;
        fl_draw_image(scaled + (area.y0 * W + area.x0) * 3, x() + area.x0, y() + area.y0, w, h, 3, W * 3);
    }
    // Marks the image pixels that show the frame buffer's changes.
    void changed(const DisplayRect& fb) {
        const DisplayRect a = DISPLAY_ImageArea(fb);
        pending.add(a);
        damage(FL_DAMAGE_USER1, x() + a.x0, y() + a.y0, a.x1 - a.x0 + 1, a.y1 - a.y0 + 1);
    }
    DisplayRect pending;
};

image_box* image;

// A pixel stream starts: take the window's events now, so keys are seen
// while a screen is drawn. Once a millisecond is enough for that, and the
// streams of one redraw come by the hundred.
uint32_t last_check;

void on_draw_start() {
    const uint32_t now = CLOCK_getms();
    if (now == last_check) return;
    last_check = now;
    Fl::check();
    Fl::flush();
}

void on_update() {
    DisplayRect fb;
    if (image && DISPLAY_TakeDirty(fb)) image->changed(fb);
    Fl::check();
}
}  // namespace

void DISPLAYBOX_Create(int x, int y) {
    image = new image_box(x, y, W, H);
    DISPLAY_SetHooks(on_draw_start, on_update);
}
