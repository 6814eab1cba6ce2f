// Vector graphics on the canvas (they show once the canvas is closed) and the
// text-grid clear.
#include <cstdlib>

#include "gui/lcd.h"

namespace {

void swap_int(int& a, int& b) {
    const int t = a;
    a = b;
    b = t;
}

// Midpoint circle of radius r: calls step(x, y) for every step of the first
// octant after the axis point (x = 0, y = r).
template <typename Step>
void midpoint_circle(int r, Step step) {
    // f decides whether the next column still lies on row y or one row nearer the axis. For r = 3
    // the steps are (1, 3) and (2, 2). The axis points are not reported, so callers draw them, and
    // a radius of 0 gives no steps.
    int f = 1 - r, ddx = 1, ddy = -2 * r, x = 0, y = r;
    while (x < y) {
        if (f >= 0) {
            y--;
            ddy += 2;
            f += ddy;
        }
        x++;
        ddx += 2;
        f += ddx;
        step(x, y);
    }
}

void LCD_FilMappedlRect(int x, int y, int w, int h, unsigned color) {
    for (int r = 0; r < h; r++) LCD_DrawFastHLine(x, y + r, w, color);
}

// Quarter-circle outlines; corners 1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left.
void draw_circle_helper(int x0, int y0, int r, unsigned corners, unsigned color) {
    // Each corner is two octants: the step itself and its mirror with x and y exchanged. The
    // corner's end points on the axes are left to the straight edges in LCD_DrawRoundRect.
    midpoint_circle(r, [&](int x, int y) {
        if (corners & 4) {
            LCD_DrawMappedPixelXY(x0 + x, y0 + y, color);
            LCD_DrawMappedPixelXY(x0 + y, y0 + x, color);
        }
        if (corners & 2) {
            LCD_DrawMappedPixelXY(x0 + x, y0 - y, color);
            LCD_DrawMappedPixelXY(x0 + y, y0 - x, color);
        }
        if (corners & 8) {
            LCD_DrawMappedPixelXY(x0 - y, y0 + x, color);
            LCD_DrawMappedPixelXY(x0 - x, y0 + y, color);
        }
        if (corners & 1) {
            LCD_DrawMappedPixelXY(x0 - y, y0 - x, color);
            LCD_DrawMappedPixelXY(x0 - x, y0 - y, color);
        }
    });
}

// Filled half circles; sides 1 right, 2 left; every span grows by `stretch` rows.
void fill_circle_helper(int x0, int y0, int r, unsigned sides, int stretch, unsigned color) {
    // Fills by columns, each centred on y0 before stretching. For r = 3 on the right side, column
    // x0 + 1 is 7 pixels high, x0 + 2 is 5 and x0 + 3 is 3. Column x0 is not drawn; the callers
    // cover it.
    midpoint_circle(r, [&](int x, int y) {
        if (sides & 1) {
            LCD_DrawFastVLine(x0 + x, y0 - y, 2 * y + 1 + stretch, color);
            LCD_DrawFastVLine(x0 + y, y0 - x, 2 * x + 1 + stretch, color);
        }
        if (sides & 2) {
            LCD_DrawFastVLine(x0 - x, y0 - y, 2 * y + 1 + stretch, color);
            LCD_DrawFastVLine(x0 - y, y0 - x, 2 * x + 1 + stretch, color);
        }
    });
}

}  // namespace

void LCD_DrawFastHLine(int x, int y, int w, unsigned color) { LCD_DrawMappedSpan(x, y, w, color); }

void LCD_DrawFastVLine(int x, int y, int h, unsigned color) {
    for (int i = 0; i < h; i++) LCD_DrawMappedPixelXY(x, y + i, color);
}

// The run starts with a gap of `dash` pixels; a dash below 1 draws it solid.
void LCD_DrawDashedHLine(int x, int y, int w, int dash, unsigned color) {
    // With dash 3, pixels 0 to 2 are skipped and 3 to 5 drawn. Testing dash < 1 first also avoids
    // a division by zero.
    for (int i = 0; i < w; i++)
        if (dash < 1 || (i / dash) % 2) LCD_DrawMappedPixelXY(x + i, y, color);
}

void LCD_DrawDashedVLine(int x, int y, int h, int dash, unsigned color) {
    for (int i = 0; i < h; i++)
        if (dash < 1 || (i / dash) % 2) LCD_DrawMappedPixelXY(x, y + i, color);
}

void LCD_DrawLine(int x0, int y0, int x1, int y1, unsigned color) {
    // For a steep line x and y trade places, so the loop can advance one pixel at a time along the
    // longer axis without leaving gaps.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        swap_int(x0, y0);
        swap_int(x1, y1);
    }
    if (x0 > x1) {
        swap_int(x0, x1);
        swap_int(y0, y1);
    }
    const int dx = x1 - x0, dy = std::abs(y1 - y0), ystep = y0 < y1 ? 1 : -1;
    // Starting at half of dx places the side steps evenly. From (0, 0) to (4, 2) the pixels are
    // (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2); both ends are drawn, and equal ends give one
    // pixel.
    int err = dx / 2;
    for (; x0 <= x1; x0++) {
        // A steep line's coordinates are exchanged back here for drawing.
        if (steep)
            LCD_DrawMappedPixelXY(y0, x0, color);
        else
            LCD_DrawMappedPixelXY(x0, y0, color);
        err -= dy;
        if (err < 0) {
            y0 += ystep;
            err += dx;
        }
    }
}

// Expects w and h of at least 1, as the far edges lie at w - 1 and h - 1. The corner pixels are
// drawn twice.
void LCD_DrawRect(int x, int y, int w, int h, unsigned color) {
    LCD_DrawFastHLine(x, y, w, color);
    LCD_DrawFastHLine(x, y + h - 1, w, color);
    LCD_DrawFastVLine(x, y, h, color);
    LCD_DrawFastVLine(x + w - 1, y, h, color);
}

void LCD_FillRect(int x, int y, int w, int h, unsigned color) {
    // With a canvas open the arguments are pixels. Otherwise they are text units, the area is
    // blanked with spaces and the colour is not used.
    if (LCD_GetMappedWindow()) {
        LCD_FilMappedlRect(x, y, w, h, color);
        return;
    }
    uint16_t step, unused;
    LCD_GetCharDimensions(' ', &step, &unused);
    // A step of 0 would keep the loops below from ever ending.
    if (!step) return;
    // The area is rounded up to whole characters: with a step of 2, a width of 5 prints at 0, 2
    // and 4 and clears 6 units.
    for (int r = 0; r < h; r += step)
        for (int c = 0; c < w; c += step) LCD_PrintCharXY(x + c, y + r, ' ');
}

void LCD_DrawRoundRect(int x, int y, int w, int h, int r, unsigned color) {
    // The straight edges stop where the arcs begin, so r should be at most half of w and h. With w
    // = 20 and r = 4 the top edge runs from x + 4 to x + 15, the columns of the two arc centres.
    LCD_DrawFastHLine(x + r, y, w - 2 * r, color);
    LCD_DrawFastHLine(x + r, y + h - 1, w - 2 * r, color);
    LCD_DrawFastVLine(x, y + r, h - 2 * r, color);
    LCD_DrawFastVLine(x + w - 1, y + r, h - 2 * r, color);
    draw_circle_helper(x + r, y + r, r, 1, color);
    draw_circle_helper(x + w - r - 1, y + r, r, 2, color);
    draw_circle_helper(x + w - r - 1, y + h - r - 1, r, 4, color);
    draw_circle_helper(x + r, y + h - r - 1, r, 8, color);
}

void LCD_FillRoundRect(int x, int y, int w, int h, int r, unsigned color) {
    LCD_FilMappedlRect(x + r, y, w - 2 * r, h, color);
    // The stretch makes the tallest columns span the full height: for h = 20 and r = 4 it is 11,
    // and 2 * 4 + 1 + 11 = 20.
    fill_circle_helper(x + w - r - 1, y + r, r, 1, h - 2 * r - 1, color);
    fill_circle_helper(x + r, y + r, r, 2, h - 2 * r - 1, color);
}

void LCD_DrawCircle(int x0, int y0, int r, unsigned color) {
    // The four axis points come first because midpoint_circle leaves them out; each step is then
    // mirrored into all eight octants.
    LCD_DrawMappedPixelXY(x0, y0 + r, color);
    LCD_DrawMappedPixelXY(x0, y0 - r, color);
    LCD_DrawMappedPixelXY(x0 + r, y0, color);
    LCD_DrawMappedPixelXY(x0 - r, y0, color);
    midpoint_circle(r, [&](int x, int y) {
        LCD_DrawMappedPixelXY(x0 + x, y0 + y, color);
        LCD_DrawMappedPixelXY(x0 - x, y0 + y, color);
        LCD_DrawMappedPixelXY(x0 + x, y0 - y, color);
        LCD_DrawMappedPixelXY(x0 - x, y0 - y, color);
        LCD_DrawMappedPixelXY(x0 + y, y0 + x, color);
        LCD_DrawMappedPixelXY(x0 - y, y0 + x, color);
        LCD_DrawMappedPixelXY(x0 + y, y0 - x, color);
        LCD_DrawMappedPixelXY(x0 - y, y0 - x, color);
    });
}

void LCD_FillCircle(int x0, int y0, int r, unsigned color) {
    // The centre column is drawn here because the helper starts one column to either side of it.
    LCD_DrawFastVLine(x0, y0 - r, 2 * r + 1, color);
    fill_circle_helper(x0, y0, r, 3, 0, color);
}

void LCD_DrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned color) {
    LCD_DrawLine(x0, y0, x1, y1, color);
    LCD_DrawLine(x1, y1, x2, y2, color);
    LCD_DrawLine(x2, y2, x0, y0, color);
}

void LCD_FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, unsigned color) {
    // Corners by y: y0 <= y1 <= y2.
    if (y0 > y1) {
        swap_int(y0, y1);
        swap_int(x0, x1);
    }
    if (y1 > y2) {
        swap_int(y2, y1);
        swap_int(x2, x1);
    }
    // The second exchange may have brought a smaller y to the middle, so the first pair is
    // compared again: 3, 2, 1 becomes 2, 3, 1, then 2, 1, 3, then 1, 2, 3.
    if (y0 > y1) {
        swap_int(y0, y1);
        swap_int(x0, x1);
    }
    // Handling this case apart also guarantees dy02 is above 0 for the divisions below.
    if (y0 == y2) {  // flat: one line from the smallest x to the largest
        int a = x0, b = x0;
        if (x1 < a)
            a = x1;
        else if (x1 > b)
            b = x1;
        if (x2 < a)
            a = x2;
        else if (x2 > b)
            b = x2;
        LCD_DrawFastHLine(a, y0, b - a + 1, color);
        return;
    }
    const int dx01 = x1 - x0, dy01 = y1 - y0, dx02 = x2 - x0, dy02 = y2 - y0, dx12 = x2 - x1, dy12 = y2 - y1;
    // The sums grow by a whole dx per row and are divided only when used, so rounding does not
    // build up.
    long sa = 0, sb = 0;
    // Upper part: the long edge against the first short edge, down to the
    // middle corner's row (that row too when the lower edge is flat).
    const int last = y1 == y2 ? y1 : y1 - 1;
    int y = y0;
    // When the top edge is flat, last is y0 - 1 and this loop is skipped, so dy01 is never 0 in
    // the division.
    for (; y <= last; y++) {
        int a = x0 + static_cast<int>(sa / dy01), b = x0 + static_cast<int>(sb / dy02);
        sa += dx01;
        sb += dx02;
        if (a > b) swap_int(a, b);
        LCD_DrawFastHLine(a, y, b - a + 1, color);
    }
    // Lower part: the long edge against the second short edge.
    sa = static_cast<long>(dx12) * (y - y1);
    // Both sums restart for the row the upper part stopped at. With a flat lower edge y is already
    // past y2, so the loop that divides by dy12 does not run.
    sb = static_cast<long>(dx02) * (y - y0);
    for (; y <= y2; y++) {
        int a = x1 + static_cast<int>(sa / dy12), b = x0 + static_cast<int>(sb / dy02);
        sa += dx12;
        sb += dx02;
        if (a > b) swap_int(a, b);
        LCD_DrawFastHLine(a, y, b - a + 1, color);
    }
}

void LCD_DrawRLE(const uint8_t* data, int len, unsigned color) {
    for (int i = 0; data && i < len; i++) {
        // The top bit selects the colour or 0 and the low seven bits give the run length: 0x85 is
        // five pixels in colour, 0x05 five in 0. Longer runs take several bytes, and null data
        // draws nothing.
        const unsigned c = data[i] & 0x80 ? color : 0;
        for (int n = data[i] & 0x7F; n > 0; n--) LCD_DrawMappedPixel(c);
    }
}
