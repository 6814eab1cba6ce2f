// The screen read back as text, cell by cell.
#include <cstdio>

#include "emulator/common/display.h"
#include "emulator/common/display_cells.h"

namespace {

// The range of the code point picks a length of one to four bytes. U+00E9 takes two: 0xC0 | 3
// gives 0xC3, and 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string DISPLAY_Text() {
    std::string out;
    // Room for 26 lines of 67 bytes, 1742 in all; multi-byte characters can make the string grow
    // past it.
    out.reserve(LCD_HEIGHT * (LCD_WIDTH + 1));
    for (int y = 0; y < LCD_HEIGHT; y++) {
        for (int x = 0; x < LCD_WIDTH; x++) {
            const uint16_t cell = DISPLAY_Cell(x, y);
            // The marker values must be sorted out first, since whatever is left is looked up as
            // an OSD code.
            if (cell == CELL_GRAPHIC) {
                out += '#';
            } else if (cell == CELL_EMPTY || cell == CELL_COVERED) {
                out += ' ';
            } else {
                const char32_t c = DISPLAY_CharOf(cell);
                // A blank glyph becomes a space, so the columns stay aligned and no NUL enters the
                // text.
                append_utf8(out, c ? c : U' ');
            }
        }
        out += '\n';
    }
    return out;
}

void DISPLAY_WriteText(FILE* out) {
    if (!out) return;
    const std::string text = DISPLAY_Text();
    std::fwrite(text.data(), 1, text.size(), out);
}
