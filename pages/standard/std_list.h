// The per-channel screens of standard mode: under the header, one row per
// output channel with its name and one or two value selectors. The value
// callbacks get the channel number (from 0) as their data.
#pragma once

#include <cstdint>

#include "gui/gui.h"

struct StdColumn {
    uint16_t x;
    uint16_t width;
    GuiSelectValueCallback value_cb;
    GuiSelectCallback press_cb;  // or none
    const char* head;            // a label above the column on the header row, or none
};

struct StdListDefs {
    const char* title;  // the header, untranslated; none leaves the row to the column heads
    uint16_t name_width;
    uint8_t columns;  // 1 or 2
    StdColumn column[2];
    int* remembered;  // the row offset kept across visits, or none
};

// Builds the screen; `defs` must stay valid while it is shown.
void STANDARD_Init(const StdListDefs* defs);
// Keeps the selected row in defs->remembered (from the page's exit function).
void STANDARD_RememberRow();
