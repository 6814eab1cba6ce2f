// What the standard-mode screens share: channel and mode names, the lines of
// one standard channel (one per switch position) and the invalid-model text.
#pragma once

#include <cstdint>

#include "core/records.h"
#include "gui/gui.h"

constexpr int STDMIX_MAX_LINES = 4;  // a flight-mode switch's three lines and the hold line

// 0 "Normal", 1 "Idle Up 1", 2 "Idle Up 2", otherwise "Thr hold".
const char* STDMIX_ModeName(int mode);
// "3-THR" for the channels the protocol orders, "6-PIT", then "7-AUX2" ...
// (`data`: the channel number from 0).
const char* STDMIX_channelname_cb(GuiObject* obj, const void* data);
// What the standard screens keep across visits.
struct StdPageStatics {
    uint8_t drexp_type;               // D/R page: 0 AIL, 1 ELE, 2 RUD
    uint8_t current_pit_mode;         // D/R page: the row the graph shows
    uint8_t curve_mode;               // curve pages: 0 normal, 1 idle up 1, 2 idle up 2, 3 hold
    uint8_t pit_mode;                 // 1 the throttle page, 0 the pitch page
    uint8_t pit_hold_state;           // the pitch channel has its hold line
    uint8_t selectable_bitmaps[8];    // per page and mode: bit j, point j + 1 is the user's
    uint8_t gyro_output;              // 4 or 6: the output slot of the gyro lines
    int8_t output[STDMIX_MAX_LINES];  // the gyro gains shown, percent
    uint8_t switch_idx[6];            // the switches being assigned
    int travel_selected;              // travel page: the row offset
};
extern StdPageStatics std_statics;
// Start-up state of the standard screens.
void STDMIX_Init();

// Positions of the switch whose position `sw` is; a non-switch counts one.
int STDMIX_NumPositions(uint8_t sw);
// The model's lines of slot `slot` in list order (they stay where they are
// until the list is changed); the count, at most `max`.
int STDMIX_Lines(uint8_t slot, Mixer** out, int max);
// The page's only content when its lines do not have the standard shape.
void STDMIX_ShowInvalid(GuiLabel* label);
// A header that leaves the rest of the top row to the page's own objects.
void STDMIX_ShowShortHeader(const char* title, uint8_t width);
