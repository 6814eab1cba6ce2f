// The display box: the emulated display's frame buffer, scaled 2 : 1, as an
// RGB image in the window.
#pragma once

// Creates the box at (x, y) in the current window group and hooks the
// display's pixel stream and updates to the window.
void DISPLAYBOX_Create(int x, int y);
