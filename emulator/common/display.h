// The emulated character-cell display shared by the window and the headless
// platform: its frame buffer (each display pixel is 2 x 2 buffer pixels), the
// custom-character RAM, the canvas, and what each cell shows, so the screen
// can be read back as text. The firmware drives it through gui/lcd.h.
#pragma once

#include <cstdint>
#include <string>

#include "gui/lcd.h"

inline constexpr int DISPLAY_FB_WIDTH = LCD_WIDTH * LCD_UNIT_W;     // 792
inline constexpr int DISPLAY_FB_HEIGHT = LCD_HEIGHT * LCD_UNIT_H;   // 468
inline constexpr int DISPLAY_IMAGE_WIDTH = DISPLAY_FB_WIDTH / 2;    // 396: as the window shows it
inline constexpr int DISPLAY_IMAGE_HEIGHT = DISPLAY_FB_HEIGHT / 2;  // 234
inline constexpr uint8_t DISPLAY_BACKGROUND[3] = {0, 0, 255};
inline constexpr uint8_t DISPLAY_FOREGROUND[3] = {255, 255, 255};

// Power-on state: black frame buffer (until the first clear), every cell
// empty, no canvas, empty custom characters. Keeps the hooks.
void DISPLAY_Init();

// What the platform does around drawing: `draw_start` when a pixel stream
// starts (let the toolkit process events and flush), `update` when
// LCD_ForceUpdate finds something new to show (repaint the display box,
// process events). Either may be null.
void DISPLAY_SetHooks(void (*draw_start)(), void (*update)());

// 792 x 468 x 3 bytes, rows top to bottom.
const uint8_t* DISPLAY_FrameBuffer();

// Goes up by one with every change of the frame buffer: a window repaints
// when it differs from the value it last drew.
uint32_t DISPLAY_Generation();

// A rectangle of frame-buffer (or image) pixels, bounds inclusive.
struct DisplayRect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    // Grows to bound `r` as well.
    void add(const DisplayRect& r) {
        if (r.empty()) return;
        if (empty()) {
            *this = r;
            return;
        }
        if (r.x0 < x0) x0 = r.x0;
        if (r.y0 < y0) y0 = r.y0;
        if (r.x1 > x1) x1 = r.x1;
        if (r.y1 > y1) y1 = r.y1;
    }
};

// Bounds every frame-buffer pixel written since the last call; false if none
// was.
bool DISPLAY_TakeDirty(DisplayRect& r);

// Area-averaging scale of an RGB image (3 bytes a pixel), horizontal then
// vertical, the final division rounded to nearest.
void resample(const uint8_t* src, int src_w, int src_h, uint8_t* dst, int dst_w, int dst_h);
// The frame buffer scaled to dst_w x dst_h (the window's box size).
void DISPLAY_Render(uint8_t* dst, int dst_w = DISPLAY_IMAGE_WIDTH, int dst_h = DISPLAY_IMAGE_HEIGHT);
// Renders only the image pixels of `area` (image coordinates) into the
// window-sized image `dst` (DISPLAY_IMAGE_WIDTH x DISPLAY_IMAGE_HEIGHT), the
// values a full render gives there. Returns the part of `area` whose pixels
// differ from what `dst` held (empty if none).
DisplayRect DISPLAY_RenderArea(uint8_t* dst, const DisplayRect& area);
// The image pixels that show the frame-buffer pixels of `fb`.
DisplayRect DISPLAY_ImageArea(const DisplayRect& fb);

// The screen as 26 lines of 66 characters, each line ended by '\n': every
// character appears once, in the cell of its top-left corner; the other cells
// it covers and empty cells are spaces; a cell of graphics, an icon or a
// custom character is '#'. Characters beyond ASCII are UTF-8 encoded.
std::string DISPLAY_Text();
void DISPLAY_WriteText(FILE* out);

// Writes the image the window shows (396 x 234) as a PNG; false if it cannot.
bool DISPLAY_WritePng(const char* path);

// The character that OSD code `code` shows (0 for a blank glyph).
char32_t DISPLAY_CharOf(unsigned code);
