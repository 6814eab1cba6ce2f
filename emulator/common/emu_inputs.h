// The emulated controls: buttons, sticks and knobs, switches and the power
// switch. The window's key map and the headless script both drive them; the
// firmware reads them through ScanButtons, CHAN_ReadInput and
// PWR_CheckPowerSwitch.
#pragma once

#include <cstdint>

constexpr int EMU_NUM_ANALOG = 8;
constexpr int EMU_ANALOG_STEP = 2000;  // one key press moves a stick this far

enum class EmuSwitch : uint8_t { RUD_DR, ELE_DR, AIL_DR, GEAR, MIX, FMODE, COUNT };

// Everything at power-on: sticks at one end, switches in position 0, no button.
void EMU_ResetInputs();

// The keyboard's (and a script's) buttons.
void EMU_SetButton(int bit, bool pressed);
// The buttons the game pad holds, as a mask of button bits: kept apart from
// the keys, so letting go on one does not release what the other holds. The
// firmware sees both together.
void EMU_SetPadButtons(uint32_t mask);

// Analog input 1..8 on the -10000..10000 scale (clamped).
void EMU_SetAnalog(int input, int32_t value);
int32_t EMU_GetAnalog(int input);
void EMU_StepAnalog(int input, int steps);

// Switch positions: a counter 0..5 that a key press advances; two-position
// switches show counter mod 2, three-position ones counter mod 3.
void EMU_ToggleSwitch(EmuSwitch sw);
void EMU_SetSwitch(EmuSwitch sw, int position);
int EMU_SwitchPositions(EmuSwitch sw);

// The switch position that input n reads (on in exactly that position):
// RUD DR 9, 10; ELE DR 11, 12; AIL DR 13, 14; GEAR 15, 16; MIX 17..19;
// FMODE 20..22. False for an input that is no switch position.
struct EmuSwitchPosition {
    EmuSwitch sw;
    int position;
};
bool EMU_SwitchPositionOfInput(int n, EmuSwitchPosition& out);

void EMU_SetPowerDown();
bool EMU_PowerDown();

// Looks a control up by the name the read-outs and scripts use
// ("AIL", "THR", "AUX4", "RUD DR", "FMODE", ...). -1 if unknown.
int EMU_AnalogByName(const char* name);
int EMU_SwitchByName(const char* name);
// Button bit (0..17) by the firmware's button name ("Enter", "TRIMLV-", ...).
int EMU_ButtonByName(const char* name);

// The sticks' start positions: centred, the throttle stick of the stick mode
// at its bottom.
void set_stick_positions();
