// The window's read-outs: the 22 inputs and the first 12 output channels as
// percentages, beside the display.
#pragma once

// Creates the 34 boxes in the current window group.
void READOUTS_Create();
// Brings the texts up to date; a check callback of the toolkit, run each
// time before it waits for events.
void update_channels(void* = nullptr);
