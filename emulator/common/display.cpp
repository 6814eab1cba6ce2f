// The emulated display controller: pixel stream, custom-character RAM and
// the canvas, over one frame buffer; plus a record of what each cell shows.
#include "emulator/common/display.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "emulator/common/display_cells.h"

namespace {

constexpr int NUM_CUSTOM = 256;
constexpr int MAP_GLYPHS_ACROSS = LCD_CANVAS / LCD_GLYPH_W;                 // 6
constexpr int MAP_GLYPHS = MAP_GLYPHS_ACROSS * (LCD_CANVAS / LCD_GLYPH_H);  // 24
constexpr int CANVAS_MULT = 3;  // a canvas pixel is 3 x 3 buffer pixels on screen

struct State {
    uint8_t fb[DISPLAY_FB_HEIGHT][DISPLAY_FB_WIDTH][3];
    // pixel stream
    uint16_t x_start, x_end, y_start, y_end, x, y;
    int8_t y_step;
    uint8_t changed;
    // custom characters and the canvas
    uint8_t font_ram[NUM_CUSTOM][LCD_GLYPH_BYTES];
    uint8_t font_map[MAP_GLYPHS][LCD_GLYPH_BYTES];
    uint8_t window;  // open canvas, 0 = none
    int map_x_start, map_x_end, map_x, map_y;
    int8_t map_dir;
    int window_x, window_y;  // canvas position in buffer pixels
    uint16_t cells[LCD_HEIGHT][LCD_WIDTH];
};

State st;
uint32_t generation;
void (*hook_draw_start)();
void (*hook_update)();
// What may have changed since the window last took it: every pixel written
// lies inside. (Redrawing a screen mostly paints what is there already; the
// window finds that out when it renders the area.)
DisplayRect dirty;

inline void mark_dirty(int x0, int y0, int x1, int y1) { dirty.add({x0, y0, x1, y1}); }

const uint8_t* colour(bool lit) { return lit ? DISPLAY_FOREGROUND : DISPLAY_BACKGROUND; }

// Pixels x0..x1 of row y in one colour, clipped to the frame buffer.
void fill_span(int y, int x0, int x1, bool lit) {
    if (y < 0 || y >= DISPLAY_FB_HEIGHT) return;
    if (x0 < 0) x0 = 0;
    if (x1 >= DISPLAY_FB_WIDTH) x1 = DISPLAY_FB_WIDTH - 1;
    if (x1 < x0) return;
    // A whole row of each colour, to see in one compare that nothing changes.
    static const auto rows = [] {
        struct Rows {
            uint8_t lit[DISPLAY_FB_WIDTH * 3], unlit[DISPLAY_FB_WIDTH * 3];
        } r;
        for (int x = 0; x < DISPLAY_FB_WIDTH; x++) {
            std::memcpy(r.lit + 3 * x, DISPLAY_FOREGROUND, 3);
            std::memcpy(r.unlit + 3 * x, DISPLAY_BACKGROUND, 3);
        }
        return r;
    }();
    const uint8_t* same = lit ? rows.lit : rows.unlit;
    if (std::memcmp(st.fb[y][x0], same, static_cast<size_t>(x1 - x0 + 1) * 3) == 0) return;
    // Something differs: write from the first pixel that does to the last.
    const uint8_t* c = colour(lit);
    int first = x0, last = x1;
    while (std::memcmp(st.fb[y][first], c, 3) == 0) first++;
    while (std::memcmp(st.fb[y][last], c, 3) == 0) last--;
    std::memcpy(st.fb[y][first], same, static_cast<size_t>(last - first + 1) * 3);
    mark_dirty(first, y, last, y);
}

// Pixels x0..x1 of row y (any values: clipped here). Lit pixels make their
// cells graphics, as the stream's do; the text printer names its cell after.
void put_run(int64_t y, int64_t x0, int64_t x1, bool lit) {
    if (y < 0 || y >= DISPLAY_FB_HEIGHT) return;
    if (x0 < 0) x0 = 0;
    if (x1 >= DISPLAY_FB_WIDTH) x1 = DISPLAY_FB_WIDTH - 1;
    if (x1 < x0) return;
    const int row = static_cast<int>(y), first = static_cast<int>(x0), last = static_cast<int>(x1);
    fill_span(row, first, last, lit);
    if (!lit) return;
    for (int cx = first / LCD_UNIT_W; cx <= last / LCD_UNIT_W; cx++)
        st.cells[row / LCD_UNIT_H][cx] = CELL_GRAPHIC;
}

void set_cell(int x, int y, uint16_t what) {
    if (x >= 0 && y >= 0 && x < LCD_WIDTH && y < LCD_HEIGHT) st.cells[y][x] = what;
}

// A character's cells: `what` in the top-left one, the others covered.
void mark_box(int x, int y, int size, uint16_t what) {
    for (int dy = 0; dy < size; dy++)
        for (int dx = 0; dx < size; dx++) set_cell(x + dx, y + dy, dx || dy ? CELL_COVERED : what);
}

void frame_changed() {
    st.changed = 1;
    generation++;
}

bool glyph_bit(const uint8_t* glyph, int c, int r) {
    return glyph[3 * (r / 2) + c / 4] >> (4 * (r % 2) + 3 - c % 4) & 1;
}

// DrawMappedChar with its corner given: every glyph pixel a mult x mult
// block. Each glyph row goes as runs of one colour, mult buffer rows each.
void paint_glyph(const uint8_t* glyph, int x0, int y0, int mult) {
    for (int r = 0; r < LCD_GLYPH_H; r++)
        for (int c = 0; c < LCD_GLYPH_W;) {
            const bool lit = glyph_bit(glyph, c, r);
            int end = c + 1;
            while (end < LCD_GLYPH_W && glyph_bit(glyph, end, r) == lit) end++;
            for (int k = 0; k < mult; k++)
                fill_span(y0 + r * mult + k, x0 + c * mult, x0 + end * mult - 1, lit);
            c = end;
        }
}

void set_canvas_pixel(int x, int y) {
    const int c = x % LCD_GLYPH_W, r = y % LCD_GLYPH_H;
    uint8_t* glyph = st.font_map[(y / LCD_GLYPH_H) * MAP_GLYPHS_ACROSS + x / LCD_GLYPH_W];
    glyph[3 * (r / 2) + c / 4] |= static_cast<uint8_t>(1u << (4 * (r % 2) + 3 - c % 4));
}

unsigned clamp_coord(int v) { return v < 0 ? 0 : static_cast<unsigned>(v); }

}  // namespace

void DISPLAY_Init() {
    std::memset(&st, 0, sizeof st);
    for (auto& row : st.cells)
        for (auto& cell : row) cell = CELL_EMPTY;
    generation++;
}

void DISPLAY_SetHooks(void (*draw_start)(), void (*update)()) {
    hook_draw_start = draw_start;
    hook_update = update;
}

const uint8_t* DISPLAY_FrameBuffer() { return &st.fb[0][0][0]; }
uint32_t DISPLAY_Generation() { return generation; }

bool DISPLAY_TakeDirty(DisplayRect& r) {
    if (dirty.empty()) return false;
    r = dirty;
    dirty = DisplayRect{};
    return true;
}
uint16_t DISPLAY_Cell(int x, int y) { return st.cells[y][x]; }

// ---- pixel stream ------------------------------------------------------------

// The stream's row from x to its right edge becomes dirty as the cursor
// enters it: once a row, not once a pixel.
void stream_row_dirty(int x) {
    if (st.y >= DISPLAY_FB_HEIGHT || x >= DISPLAY_FB_WIDTH) return;
    const int x1 = st.x_end < DISPLAY_FB_WIDTH ? st.x_end : DISPLAY_FB_WIDTH - 1;
    mark_dirty(x, st.y, x1 > x ? x1 : x, st.y);
}

void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir) {
    st.x_start = static_cast<uint16_t>(x0);
    st.x_end = static_cast<uint16_t>(x1);
    st.y_start = static_cast<uint16_t>(y0);
    st.y_end = static_cast<uint16_t>(y1);
    st.x = st.x_start;
    if (dir == DRAW_SWNE) {
        st.y = st.y_end;
        st.y_step = -1;
    } else {
        st.y = st.y_start;
        st.y_step = 1;
    }
    stream_row_dirty(st.x);
    if (hook_draw_start) hook_draw_start();
}

void LCD_DrawPixel(unsigned color) {
    // Called once per pixel by the text printer: kept to the write itself.
    if (st.x < DISPLAY_FB_WIDTH && st.y < DISPLAY_FB_HEIGHT) {
        std::memcpy(st.fb[st.y][st.x], colour(color != 0), 3);
        // Lit pixels outside a character print are graphics; the printer
        // names its cell afterwards.
        if (color) st.cells[st.y / LCD_UNIT_H][st.x / LCD_UNIT_W] = CELL_GRAPHIC;
    }
    if (st.x + 1 > st.x_end) {
        st.x = st.x_start;
        st.y = static_cast<uint16_t>(st.y + st.y_step);
        stream_row_dirty(st.x);
    } else {
        st.x++;
    }
}

void LCD_DrawPixelXY(unsigned x, unsigned y, unsigned color) {
    st.x = st.x_start = static_cast<uint16_t>(x);
    st.y = static_cast<uint16_t>(y);
    stream_row_dirty(st.x);
    LCD_DrawPixel(color);
}

void LCD_DrawSpan(unsigned x, unsigned y, unsigned w, unsigned color) {
    if (w) put_run(y, x, int64_t{x} + w - 1, color != 0);
}

void LCD_DrawRow(unsigned x, unsigned y, unsigned w, uint64_t bits, unsigned color) {
    if (w > LCD_ROW_BITS) w = LCD_ROW_BITS;
    const uint64_t lit = color ? bits : 0;
    // One run per stretch of equal bits: a glyph row is a handful.
    for (unsigned i = 0; i < w;) {
        const uint64_t rest = lit >> i;
        const bool on = rest & 1;
        unsigned n = static_cast<unsigned>(on ? std::countr_one(rest) : std::countr_zero(rest));
        if (n > w - i) n = w - i;
        put_run(y, int64_t{x} + i, int64_t{x} + i + n - 1, on);
        i += n;
    }
}

void LCD_DrawStop() { frame_changed(); }

void LCD_Clear(unsigned int) {
    for (int y = 0; y < DISPLAY_FB_HEIGHT; y++) fill_span(y, 0, DISPLAY_FB_WIDTH - 1, false);
    for (auto& row : st.cells)
        for (auto& cell : row) cell = CELL_EMPTY;
    frame_changed();
}

void LCD_ForceUpdate() {
    if (!st.changed) return;
    st.changed = 0;
    if (hook_update) hook_update();
}

// ---- cells and custom characters -------------------------------------------

void LCD_MarkCell(int x, int y, int size, unsigned code) {
    mark_box(x, y, size, static_cast<uint16_t>(code & 0xFF));
}

void LCD_DrawCustomChar(int x, int y, unsigned n, unsigned size) {
    // Its own corner: the canvas keeps its place.
    const int px = LCD_UNIT_W * x, py = LCD_UNIT_H * y, m = static_cast<int>(size);
    LCD_DrawStart(clamp_coord(px), clamp_coord(py), clamp_coord(px + LCD_GLYPH_W * m - 1),
                  clamp_coord(py + LCD_GLYPH_H * m - 1), DRAW_NWSE);
    paint_glyph(st.font_ram[n & 0xFF], px, py, m);
    LCD_DrawStop();
    mark_box(x, y, m, CELL_GRAPHIC);
}

// ---- the canvas --------------------------------------------------------------

void LCD_CreateMappedWindow(unsigned, int x, int y, int, int) {
    st.window_x = LCD_UNIT_W * x;
    st.window_y = LCD_UNIT_H * y;
}

void LCD_SetMappedWindow(unsigned n) {
    if (n) {
        std::memset(st.font_map, 0, sizeof st.font_map);
        st.window = static_cast<uint8_t>(n);
        return;
    }
    if (!st.window) return;  // nothing open: nothing to show
    if (st.window > 3) {
        std::memcpy(st.font_ram[st.window], st.font_map[0], LCD_GLYPH_BYTES);
    } else {
        for (int i = 0; i < MAP_GLYPHS; i++)
            paint_glyph(st.font_map[i], st.window_x + (i % MAP_GLYPHS_ACROSS) * LCD_GLYPH_W * CANVAS_MULT,
                        st.window_y + (i / MAP_GLYPHS_ACROSS) * LCD_GLYPH_H * CANVAS_MULT, CANVAS_MULT);
        const int size = LCD_CANVAS * CANVAS_MULT;
        for (int uy = st.window_y / LCD_UNIT_H; uy * LCD_UNIT_H < st.window_y + size; uy++)
            for (int ux = st.window_x / LCD_UNIT_W; ux * LCD_UNIT_W < st.window_x + size; ux++)
                set_cell(ux, uy, CELL_GRAPHIC);
        frame_changed();
    }
    st.window = 0;
}

void LCD_UnmapWindow() {}

unsigned LCD_GetMappedWindow() { return st.window; }

void LCD_DrawMappedStart(int x0, int y0, int x1, int y1, int dir) {
    st.map_x_start = x0;
    st.map_x_end = x1;
    st.map_x = x0;
    if (dir == DRAW_SWNE) {
        st.map_y = y1;
        st.map_dir = -1;
    } else {
        st.map_y = y0;
        st.map_dir = 1;
    }
}

void LCD_DrawMappedPixel(unsigned color) {
    const int x = st.map_x, y = st.map_y;
    if (st.window && color && x >= 0 && y >= 0 && x < LCD_CANVAS && y < LCD_CANVAS) set_canvas_pixel(x, y);
    if (++st.map_x > st.map_x_end) {
        st.map_x = st.map_x_start;
        st.map_y += st.map_dir;
    }
}

void LCD_DrawMappedSpan(int x, int y, int w, unsigned color) {
    if (w <= 0) return;
    if (st.window && color && y >= 0 && y < LCD_CANVAS) {
        const int64_t end = std::min<int64_t>(int64_t{x} + w, LCD_CANVAS);
        for (int c = x < 0 ? 0 : x; c < end; c++) set_canvas_pixel(c, y);
    }
    // Where the last of the w single-pixel calls would leave the cursor.
    const int64_t next = int64_t{x} + w;
    st.map_y = y;
    if (next > st.map_x_end) {
        st.map_x = st.map_x_start;
        st.map_y += st.map_dir;
    } else {
        st.map_x = static_cast<int>(next);
    }
}

void LCD_DrawMappedPixelXY(int x, int y, unsigned color) {
    st.map_x = x;
    st.map_y = y;
    LCD_DrawMappedPixel(color);
}
