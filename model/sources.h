// Input sources: numbers, names, switches and the selection helpers of every
// source selector, and the detector that picks a source by moving it.
// Source numbers: 0 none, 1-22 inputs (8 analog, then switch positions),
// 23-38 output channels, 39-48 virtual channels, 49-56 PPM inputs; bit 7
// inverts. Name functions write into `buf` (at least 24 characters) and
// return it.
#pragma once

#include <cstdint>

// Trim sources 1-4: the physical sticks "RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H".
extern const char* const tx_stick_names[4];

// Display name ("!" in front when inverted); a named virtual channel shows its name.
const char* INPUT_SourceName(char* buf, unsigned src);
// The name stored in files: virtual channels are always "Virt" + number.
const char* INPUT_SourceNameReal(char* buf, unsigned src);
// As above, but a switch position gives the switch's name alone.
const char* INPUT_SourceNameAbbrevSwitch(char* buf, unsigned src);
const char* INPUT_SourceNameAbbrevSwitchReal(char* buf, unsigned src);
// Button names by number ("None", "TRIMLV-", ... "Exit"); "" for others.
const char* INPUT_ButtonName(unsigned button);
// The i-th older alias of a source name accepted in files, and its source
// number; nullptr after the last.
const char* INPUT_MapSourceName(unsigned i, unsigned* src);

// Position of a switch input within its switch, -1 for anything else.
int INPUT_SwitchPos(unsigned src);
// 0 for a non-switch; else src's position plus one, raised to the highest
// position of the same switch after it (the switch's count from position 0).
int INPUT_NumSwitchPos(unsigned src);
// The switch's position 0 (src itself for a non-switch).
int INPUT_GetFirstSwitch(unsigned src);

// Source selectors: `dir` +1/-1 (+2/-2 held), 0 for a press. Bit 7 is kept.
uint8_t INPUT_SelectSource(uint8_t src, int dir, bool* changed);
// The same over the list where each switch appears once, at its first position.
uint8_t INPUT_SelectAbbrevSource(uint8_t src, int dir);
uint8_t INPUT_GetAbbrevSource(uint8_t origval, uint8_t newval, int dir);
// The input callback of a source selector: `input` with src's bit 7.
uint8_t INPUT_SelectInput(uint8_t src, uint8_t input, bool* changed);

// Looks for one input just moved and hands it to the selected source
// selector (GUI_HandleInput). Every event-loop pass.
void INPUT_CheckChanges();
// Forgets the detector's last readings.
void INPUT_Init();
// Where a found change goes: GUI_HandleInput unless a test listens in
// (nullptr restores it).
using InputChangeFn = void (*)(int input, int value);
void INPUT_SetChangeHandler(InputChangeFn fn);
