// Binary PBM ("P4") bitmaps drawn into the canvas, and icons made from them.
#include <array>
#include <cstdio>
#include <cstring>

#include "gui/lcd.h"
#include "hal/filesystem.h"

namespace {

constexpr int MAX_ROW_BYTES = 48;  // so an image is narrower than 385 pixels
constexpr int HEADER_LINE = 48;    // 47 characters and the terminator

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// A decimal number ended by a blank or the line's end; false for anything
// else or a number beyond 16 bits.
bool read_number(const char*& p, uint16_t* value) {
    while (is_blank(*p)) p++;
    if (*p < '0' || *p > '9') return false;
    unsigned v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > 0xFFFF) return false;
    }
    if (!is_blank(*p) && !is_line_end(*p)) return false;
    *value = static_cast<uint16_t>(v);
    return true;
}

// A file read for drawing: opened as a regular file only, so a FIFO or a
// device in an icon's place cannot block the screen.
class File {
public:
    explicit File(const char* path) : f_(path ? FS_OpenRead(path) : nullptr) {}
    ~File() {
        if (f_) std::fclose(f_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    FILE* get() const { return f_; }

private:
    FILE* f_;
};

// The images of the page on screen, read once: a page redraws its icons on
// every change, and the main page's toggles share one sheet. Forgotten when
// the page's objects go (a file changed on disk shows on the next page).
constexpr int CACHE_SLOTS = 8;
constexpr int CACHE_ROWS = 256;  // taller images are read from the file each time
constexpr int CACHE_PATH = 64;   // so are images with longer names

enum class Kind : uint8_t { Missing, Bad, Pixels, Streamed };

struct Image {
    char path[CACHE_PATH];
    Kind kind;
    uint16_t w, h;
    uint16_t rows;  // whole rows read (a short file stops early)
    uint32_t fg, bg;
    uint32_t used;
    uint8_t bits[CACHE_ROWS * MAX_ROW_BYTES];
};
std::array<Image, CACHE_SLOTS> cache;
uint32_t use_clock;

void load(Image& img, const char* path) {
    img.kind = Kind::Missing;
    img.rows = 0;
    File f(path);
    if (!f.get()) return;
    img.kind = Kind::Bad;
    if (!image_read_header(f.get(), &img.w, &img.h, &img.fg, &img.bg)) return;
    const int row_bytes = (img.w + 7) / 8;
    if (row_bytes > MAX_ROW_BYTES) return;
    if (img.h > CACHE_ROWS) {
        img.kind = Kind::Streamed;
        return;
    }
    img.kind = Kind::Pixels;
    if (!row_bytes) return;
    while (img.rows < img.h && std::fread(img.bits + img.rows * row_bytes, 1, row_bytes, f.get()) ==
                                   static_cast<size_t>(row_bytes))
        img.rows++;
}

// The cached image of `path`, read now if it is not; null where the name is
// too long to keep.
const Image* find(const char* path) {
    if (!path || std::strlen(path) >= CACHE_PATH) return nullptr;
    Image* oldest = &cache[0];
    for (Image& img : cache) {
        if (img.path[0] && std::strcmp(img.path, path) == 0) {
            img.used = ++use_clock;
            return &img;
        }
        if (!img.path[0] || (oldest->path[0] && img.used < oldest->used)) oldest = &img;
    }
    std::strcpy(oldest->path, path);
    oldest->used = ++use_clock;
    load(*oldest, path);
    return oldest;
}

// One row of an image's bits from column xoff on, w pixels wide.
void draw_row(int x, int y, int w, int xoff, uint16_t img_w, uint32_t fg, uint32_t bg, const uint8_t* row) {
    for (int c = 0; c < w; c++) {
        const int bit = xoff + c;
        const bool set = bit < img_w && (row[bit / 8] >> (7 - bit % 8) & 1);
        LCD_DrawMappedPixelXY(x + c, y, set ? fg : bg);
    }
}

}  // namespace

int image_read_header(FILE* file, uint16_t* w, uint16_t* h, uint32_t* fg, uint32_t* bg) {
    *fg = 0;
    *bg = 0xFFFFFF;
    char magic[3];
    if (std::fread(magic, 1, 3, file) != 3 || magic[0] != 'P' || magic[1] != '4') return 0;
    char line[HEADER_LINE];
    if (!std::fgets(line, sizeof line, file)) return 0;
    if (line[0] == '#' && !std::fgets(line, sizeof line, file)) return 0;
    const char* p = line;
    return read_number(p, w) && read_number(p, h);
}

int LCD_ImageDimensions(const char* path, uint16_t* w, uint16_t* h) {
    if (const Image* img = find(path)) {
        if (img->kind != Kind::Pixels && img->kind != Kind::Streamed) return 0;
        *w = img->w;
        *h = img->h;
        return 1;
    }
    File f(path);
    if (!f.get()) return 0;
    uint32_t fg, bg;
    return image_read_header(f.get(), w, h, &fg, &bg);
}

namespace {
// Draws from the file itself: an image the cache does not keep.
void draw_from_file(int x, int y, const char* path, int w, int h, int xoff, int yoff) {
    File f(path);
    if (!f.get()) {
        if (w > 0 && h > 0) LCD_FillRect(x, y, w, h, 0);
        return;
    }
    uint16_t img_w, img_h;
    uint32_t fg, bg;
    if (!image_read_header(f.get(), &img_w, &img_h, &fg, &bg)) return;
    const int row_bytes = (img_w + 7) / 8;
    if (row_bytes > MAX_ROW_BYTES) return;
    if (w < 0) w = img_w;
    if (h < 0) h = img_h;
    if (xoff < 0) xoff = 0;
    if (yoff < 0) yoff = 0;
    uint8_t row[MAX_ROW_BYTES];
    for (int r = 0; r < yoff; r++)
        if (row_bytes && std::fread(row, 1, row_bytes, f.get()) != static_cast<size_t>(row_bytes)) return;
    // Rows past the image's height are not part of it, whatever follows in the file.
    const int rows = img_h - yoff < h ? img_h - yoff : h;
    for (int r = 0; r < rows; r++) {
        if (!row_bytes || std::fread(row, 1, row_bytes, f.get()) != static_cast<size_t>(row_bytes)) return;
        draw_row(x, y + r, w, xoff, img_w, fg, bg, row);
    }
}
}  // namespace

void LCD_DrawWindowedImageFromFile(int x, int y, const char* path, int w, int h, int xoff, int yoff) {
    const Image* img = find(path);
    if (!img || img->kind == Kind::Streamed) return draw_from_file(x, y, path, w, h, xoff, yoff);
    if (img->kind == Kind::Missing) {
        if (w > 0 && h > 0) LCD_FillRect(x, y, w, h, 0);
        return;
    }
    if (img->kind != Kind::Pixels) return;
    const int row_bytes = (img->w + 7) / 8;
    if (w < 0) w = img->w;
    if (h < 0) h = img->h;
    if (xoff < 0) xoff = 0;
    if (yoff < 0) yoff = 0;
    if (!row_bytes || yoff > img->rows) return;
    const int count = img->h - yoff < h ? img->h - yoff : h;
    // A short file's missing rows are not drawn.
    for (int r = 0; r < count && yoff + r < img->rows; r++)
        draw_row(x, y + r, w, xoff, img->w, img->fg, img->bg, img->bits + (yoff + r) * row_bytes);
}

void LCD_ForgetImages() {
    for (Image& img : cache) img.path[0] = '\0';
}

void LCD_DrawImageFromFile(int x, int y, const char* path) {
    LCD_DrawWindowedImageFromFile(x, y, path, -1, -1, 0, 0);
}

bool LCD_ImageIsTransparent() { return false; }

void LCD_LoadFont(int n, const char* path, int xoff, int yoff, int w, int h) {
    if (n < 0 || n + 4 > 255) return;
    LCD_SetMappedWindow(n + 4);
    LCD_DrawWindowedImageFromFile(2, 5, path, w, h, xoff, yoff);
    LCD_DrawRect(0, 0, LCD_GLYPH_W, LCD_GLYPH_H, 1);
    LCD_SetMappedWindow(0);
}
