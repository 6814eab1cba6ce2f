// Binary PBM ("P4") bitmaps drawn into the canvas, and icons made from them.
#include <cstdio>

#include "gui/lcd.h"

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

class File {
public:
    explicit File(const char* path) : f_(path ? std::fopen(path, "rb") : nullptr) {}
    ~File() {
        if (f_) std::fclose(f_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    FILE* get() const { return f_; }

private:
    FILE* f_;
};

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
    File f(path);
    if (!f.get()) return 0;
    uint32_t fg, bg;
    return image_read_header(f.get(), w, h, &fg, &bg);
}

void LCD_DrawWindowedImageFromFile(int x, int y, const char* path, int w, int h, int xoff, int yoff) {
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
        for (int c = 0; c < w; c++) {
            const int bit = xoff + c;
            const bool set = bit < img_w && (row[bit / 8] >> (7 - bit % 8) & 1);
            LCD_DrawMappedPixelXY(x + c, y + r, set ? fg : bg);
        }
    }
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
