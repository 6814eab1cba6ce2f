// What the list-like screens (monitors, timers, trims, transmitter settings)
// share: the standard list under the header, the remembered row, Exit back to
// the menu, and the texts of their value callbacks.
#pragma once

#include <cstdint>

#include "core/label_desc.h"
#include "gui/gui.h"

// The list under the page header: (0, 2), 66 x 24.
constexpr uint16_t LIST_X = 0;
constexpr uint16_t LIST_Y = 2;
constexpr uint16_t LIST_W = 66;
constexpr uint16_t LIST_H = 24;
constexpr int LIST_LINES = 12;  // 2-unit lines that fit

// Creates the list and selects the remembered row offset.
void LISTSCREEN_Create(GuiScrollable* list, uint8_t row_height, int rows, GuiRowCallback row_cb,
                       GuiGetObjCallback getobj_cb, GuiSizeCallback size_cb, int remembered);
// Keeps the selection's row offset in `*row` when the selection is one of
// the list's objects (Exit clears the selection: the old row stays).
void LISTSCREEN_RememberRow(GuiScrollable* list, int* row);
// The page handler of most screens: a press or long press of Exit goes back
// to the menu the page came from; releases are taken; the rest passes on.
int LISTSCREEN_ExitToMenu(uint32_t buttons, uint8_t flags, void* data);
// The absolute row of relative row `relrow` of the list.
int LISTSCREEN_Row(GuiScrollable* list, int relrow);
// Whether row `absrow` is built; its relative row in `*relrow`.
bool LISTSCREEN_RowShown(GuiScrollable* list, int absrow, int* relrow);
// The theme's label style `index` with a box style of its own.
LabelDesc LISTSCREEN_Style(int index, LabelType style);

// Value callbacks format into one shared buffer: the toolkit draws each text
// before it asks for the next.
const char* LISTSCREEN_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Off" (translated) for 0, else the number.
const char* LISTSCREEN_OffOrNumber(int value);
// "Off" for 0, else the seconds as a timer text ("00:30").
const char* LISTSCREEN_OffOrTime(int seconds);
