// A clean toolkit on a clean display for every test: the button chain holds
// only the toolkit's handler, the theme is a small known one, and the screen
// is read back cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/buttons.h"
#include "core/system_reset.h"
#include "core/theme.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "gui/gui.h"
#include "tests/gui/display_fixture.h"

// Sits behind the toolkit in the button chain: counts what is passed on to
// the handlers after it (a screen's, say).
struct Tail {
    ButtonListener listener{};
    int seen = 0;
    uint32_t buttons = 0;  // all buttons seen
    uint8_t flags = 0;     // all event kinds seen
    static int cb(uint32_t b, uint8_t f, void* d) {
        auto* t = static_cast<Tail*>(d);
        t->seen++;
        t->buttons |= b;
        t->flags |= f;
        return 1;
    }
    void attach() {
        BUTTON_RegisterCallback(&listener, 0xFFFFFFFF, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS, cb,
                                this);
    }
};

class GuiTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        HEADLESS_Reset(0);
        SYSTEM_Reset();
        GUI_Reset();
        Display.labels[DEFAULT_FONT_INDEX].font = THEME_DEFAULT_FONT;
        Display.labels[DEFAULT_FONT_INDEX].font_color = 0xFFFF;
        Display.labels[DIALOGBODY_FONT].font_color = 0xFFFF;
        Display.keyboard = {0, 0xFFFF, 0x4208, 0xFFFF, 0x6300, 0xFFFF, 0xC618, 0};
        GUI_HandleButtons(1);
    }
    void TearDown() override {
        // The chain may still hold a test's local listener: forget it first.
        SYSTEM_Reset();
        GUI_Reset();
    }

    // ---- buttons, through the real button service -------------------------
    static void Down(ButtonNumber b) {
        EMU_SetButton(b - 1, true);
        BUTTON_Handler();
    }
    static void Up(ButtonNumber b) {
        EMU_SetButton(b - 1, false);
        BUTTON_Handler();
    }
    static void Tap(ButtonNumber b) {
        Down(b);
        HEADLESS_Advance(50);
        BUTTON_Handler();
        Up(b);
    }
    // Held for `ms` with a pass every millisecond, then released.
    static void Hold(ButtonNumber b, uint32_t ms) {
        Down(b);
        for (uint32_t i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
        }
        Up(b);
    }

    static void Refresh() { GUI_RefreshScreen(); }
    static void Draw() { GUI_DrawScreen(); }

    // ---- the screen ---------------------------------------------------------
    // The character in the cell at (x, y), with the markers as plain ASCII
    // that the display can never show itself: 28 (selection marker) '^',
    // 27 '{', 29 '`', 30 '_', the trim dot '|'.
    static char32_t Cell(int x, int y) {
        const std::u32string line = Line(y);
        return x < static_cast<int>(line.size()) ? line[x] : U' ';
    }
    static char Ascii(char32_t c) {
        switch (c) {
            case U'\u25B6': return '^';
            case U'\u25C0': return '{';
            case U'\u25B2': return '`';
            case U'\u25BC': return '_';
            case U'\u00B7': return '|';
            default: return c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    // n two-unit cells from (x, y) on: what default-font text shows there.
    static std::string At(int x, int y, int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += Ascii(Cell(x + 2 * i, y));
        return s;
    }
    // The whole row y of two-unit cells, trailing blanks dropped.
    static std::string Row(int y) {
        std::string s = At(0, y, LCD_WIDTH / 2);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static bool Blank() {
        for (int y = 0; y < LCD_HEIGHT; y += 2)
            if (!Row(y).empty()) return false;
        return true;
    }
};
