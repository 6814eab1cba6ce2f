// The menu page's table: which entries each of the three menus lists.
#pragma once

#include <cstdint>

// Whether menu entry `entry` is a row of the menu of `kind` (0 main, 1 sub)
// and `submenu` in mixer mode `mixer_mode`.
bool MENU_EntryShown(int entry, uint8_t kind, uint8_t submenu, int mixer_mode);
// Start-up: the main menu, every remembered row at the top.
void MENU_Init();
