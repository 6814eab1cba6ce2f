// A clean display and font state for every test, and ways to look at it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "emulator/common/display.h"
#include "gui/lcd.h"
#include "tests/support/clean_display.h"

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        txtest::ResetDisplay();
        LCD_Clear(0);
    }

    // One line of the screen text, as UTF-32 so every cell is one character.
    static std::u32string Line(int y) {
        const std::string text = DISPLAY_Text();
        std::u32string out;
        int line = 0;
        for (size_t i = 0; i < text.size();) {
            const unsigned char b = text[i];
            char32_t c;
            int n;
            if (b < 0x80)
                c = b, n = 1;
            else if (b < 0xE0)
                c = b & 0x1F, n = 2;
            else if (b < 0xF0)
                c = b & 0x0F, n = 3;
            else
                c = b & 0x07, n = 4;
            for (int k = 1; k < n; k++) c = (c << 6) | (text[i + k] & 0x3F);
            i += n;
            if (c == U'\n') {
                if (line++ == y) return out;
                out.clear();
                continue;
            }
            out += c;
        }
        return out;
    }

    static bool Lit(int x, int y) {
        const uint8_t* p = DISPLAY_FrameBuffer() + (static_cast<size_t>(y) * DISPLAY_FB_WIDTH + x) * 3;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    static bool Background(int x, int y) {
        const uint8_t* p = DISPLAY_FrameBuffer() + (static_cast<size_t>(y) * DISPLAY_FB_WIDTH + x) * 3;
        return p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
    // Lit pixels in the frame-buffer rectangle.
    static int LitIn(int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) n += Lit(x, y);
        return n;
    }
    // A canvas pixel as shown after closing canvas 1 placed at unit (0, 0).
    static bool CanvasLit(int cx, int cy) { return Lit(3 * cx + 1, 3 * cy + 1); }
    using Points = std::set<std::pair<int, int>>;
    // Closes canvas 1 (placed at unit (0, 0)) and returns its lit pixels.
    static Points ShowCanvas() {
        LCD_SetMappedWindow(0);
        Points p;
        for (int y = 0; y < LCD_CANVAS; y++)
            for (int x = 0; x < LCD_CANVAS; x++)
                if (CanvasLit(x, y)) p.insert({x, y});
        return p;
    }
};
