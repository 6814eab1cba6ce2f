#include "emulator/host/display_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <cstdint>

#include "emulator/common/display.h"

namespace {
constexpr int W = DISPLAY_IMAGE_WIDTH;
constexpr int H = DISPLAY_IMAGE_HEIGHT;

uint8_t scaled[W * H * 3];

class image_box : public Fl_Box {
public:
    image_box(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
    void draw() override {
        drawn = DISPLAY_Generation();
        DISPLAY_Render(scaled, W, H);
        fl_draw_image(scaled, x(), y(), W, H, 3);
    }
    uint32_t drawn = 0;
};

image_box* image;

// A pixel stream starts: take the window's events now, so keys are seen
// while a screen is drawn.
void on_draw_start() {
    Fl::check();
    Fl::flush();
}

void on_update() {
    if (image && image->drawn != DISPLAY_Generation()) image->redraw();
    Fl::check();
}
}  // namespace

void DISPLAYBOX_Create(int x, int y) {
    image = new image_box(x, y, W, H);
    DISPLAY_SetHooks(on_draw_start, on_update);
}
