// The main screen's layout elements: their sizes and places, the lookup by
// kind, and the toggle icons they show.
#pragma once

#include <cstdint>

#include "core/records.h"

struct GuiObject;

// Box sources (src of small and big boxes).
inline constexpr int BOX_SRC_TIMER_FIRST = 1;  // timers 1-4
inline constexpr int BOX_SRC_TELEM_FIRST = 5;  // telemetry values 1-58
inline constexpr int BOX_SRC_TELEM_LAST = 62;
inline constexpr int BOX_SRC_CHANNEL_FIRST = 63;                               // channel slot src - 63
inline constexpr int BOX_SRC_LAST = BOX_SRC_CHANNEL_FIRST + NUM_CHANNELS - 1;  // 88

// Width and height in display units of an element of `type`.
void GetElementSize(unsigned type, uint16_t* width, uint16_t* height);
// The element's box; false at the end of the list (x and y both 0) and for a
// type above 8, which also ends the list.
bool GetWidgetLoc(const LayoutElement* elem, uint16_t* x, uint16_t* y, uint16_t* width, uint16_t* height);
// The next element at or after `from` of the same kind as `type` (small and
// big boxes are one kind, and so are the two trims); -1 if none.
int MAINPAGE_FindNextElem(unsigned type, int from);
// Elements before the end of the list.
int MAINPAGE_ElementCount();
// Takes the first free slot for a new element of `type`, placed centred;
// -1 when all are taken.
int create_element(unsigned type);

// ---- toggle icons -----------------------------------------------------------
// Loads every toggle icon into the display's user glyphs (once per run).
void TGLICO_LoadFonts();
// Forgets the loaded icons (start-up).
void TGLICO_Init();
// The text that shows icon `icon` (callback data), or "" for an unknown icon.
const char* TGLICO_font_cb(GuiObject* obj, const void* data);
// Icons in the four icon files together (at most the glyphs available).
int get_toggle_icon_count();
// Whether `icon` names a loaded icon.
bool TGLICO_IsValid(int icon);
