// Screenshots as PNG files, through libpng.
#include "emulator/common/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives across it.
bool write_png(FILE* f, const uint8_t* rgb, int w, int h) {
    // With null handlers libpng uses its own error routine, which jumps back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Has to come before the calls that write. `png` and `info` are not changed after it, so both
    // are still valid when an error lands here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed, w * 3 bytes each with no padding; the cast keeps the offset from
    // overflowing int.
    for (int y = 0; y < h; y++) png_write_row(png, rgb + static_cast<size_t>(y) * w * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int PNG_WriteRgb(const char* path, const uint8_t* rgb, int w, int h) {
    if (!path || !rgb || w <= 0 || h <= 0) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    const bool ok = write_png(f, rgb, w, h);
    // Buffered data may reach the disk only here, so a failed close counts as a failed write.
    const bool closed = std::fclose(f) == 0;
    if (ok && closed) return 1;
    std::remove(path);
    return 0;
}
