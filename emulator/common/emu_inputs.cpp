/*
 * Keeps the state of the emulated controls and answers the firmware's input calls from it. The
 * EMU_ setters store buttons, analog values and switch counters, and ScanButtons and
 * CHAN_ReadInput work out their answers from these at the moment of the call. Inputs 1 to 8 read
 * an analog value directly, while 9 to 22 are computed from a switch counter. The name lookups
 * turn script and map names into the indices the setters take.
 */
#include "emulator/common/emu_inputs.h"

#include <strings.h>

#include <array>
#include <atomic>

#include "core/records.h"
#include "hal/inputs.h"

namespace {
// Read from the 5 ms mixer run, which interrupts the main thread: atomics keep
// a half-written value from ever being seen.
std::atomic<uint32_t> buttons;
std::atomic<uint32_t> pad_buttons;
std::array<std::atomic<int32_t>, EMU_NUM_ANALOG> analog;
// Each counter stays within 0 to 5: six steps are a multiple of both 2 and 3, so wrapping to 0
// never skips a position.
std::array<std::atomic<uint8_t>, static_cast<int>(EmuSwitch::COUNT)> counters;
std::atomic<uint8_t> powerdown;

// The place in this table is the button's bit number, so the order matters: "Enter" is entry 16
// and thus bit 16.
constexpr std::array<const char*, 18> button_names = {
    "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+", "TRIM_L-",
    "TRIM_L+", "TRIM_R-", "TRIM_R+", "Left",    "Right",   "Down",    "Up",      "Enter",   "Exit",
};
constexpr std::array<const char*, EMU_NUM_ANALOG> analog_names = {"AIL",  "ELE",  "THR",  "RUD",
                                                                  "AUX4", "AUX5", "AUX6", "AUX7"};
// Must follow the order of EmuSwitch, because callers cast the index found here to that type.
constexpr std::array<const char*, static_cast<int>(EmuSwitch::COUNT)> switch_names = {
    "RUD DR", "ELE DR", "AIL DR", "GEAR", "MIX", "FMODE"};

int32_t clamp_value(int32_t v) {
    return v < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : v > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : v;
}
int switch_count(EmuSwitch sw) { return static_cast<int>(sw); }
}  // namespace

void EMU_ResetInputs() {
    buttons.store(0);
    pad_buttons.store(0);
    for (auto& a : analog) a.store(CHAN_MIN_VALUE);
    for (auto& c : counters) c.store(0);
    powerdown.store(0);
}

void EMU_SetButton(int bit, bool pressed) {
    // Keeps the shift in range and ignores bits that have no button.
    if (bit < 0 || bit >= static_cast<int>(button_names.size())) return;
    if (pressed)
        buttons.fetch_or(1u << bit);
    else
        buttons.fetch_and(~(1u << bit));
}

// With 18 names the mask is 0x3FFFF, which drops bits that stand for no button.
void EMU_SetPadButtons(uint32_t mask) { pad_buttons.store(mask & ((1u << button_names.size()) - 1)); }

// Inputs count from 1 but the array from 0; a number outside 1 to 8 is ignored here and reads as 0
// in EMU_GetAnalog.
void EMU_SetAnalog(int input, int32_t value) {
    if (input >= 1 && input <= EMU_NUM_ANALOG) analog[input - 1].store(clamp_value(value));
}

int32_t EMU_GetAnalog(int input) {
    return (input >= 1 && input <= EMU_NUM_ANALOG) ? analog[input - 1].load() : 0;
}

void EMU_StepAnalog(int input, int steps) {
    // The setter clamps the sum, so one step up from 9000 stops at 10000 rather than 11000.
    EMU_SetAnalog(input, EMU_GetAnalog(input) + steps * EMU_ANALOG_STEP);
}

int EMU_SwitchPositions(EmuSwitch sw) { return (sw == EmuSwitch::MIX || sw == EmuSwitch::FMODE) ? 3 : 2; }

void EMU_ToggleSwitch(EmuSwitch sw) {
    auto& c = counters[switch_count(sw)];
    c.store(c.load() >= 5 ? 0 : c.load() + 1);
}

void EMU_SetSwitch(EmuSwitch sw, int position) {
    // A valid position is below the switch's count, so it can be stored as the counter itself: the
    // modulo on reading gives it back.
    if (position >= 0 && position < EMU_SwitchPositions(sw))
        counters[switch_count(sw)].store(static_cast<uint8_t>(position));
}

// Inputs 9 to 16 are pairs in EmuSwitch order: 13 gives (13 - 9) / 2 = 2, AIL_DR, at position 0.
// When it returns false, `out` is left as it was.
bool EMU_SwitchPositionOfInput(int n, EmuSwitchPosition& out) {
    if (n >= 9 && n <= 16)
        out = {static_cast<EmuSwitch>((n - 9) / 2), (n - 9) % 2};
    else if (n >= 17 && n <= 19)
        out = {EmuSwitch::MIX, n - 17};
    else if (n >= 20 && n <= 22)
        out = {EmuSwitch::FMODE, n - 20};
    else
        return false;
    return true;
}

void EMU_SetPowerDown() { powerdown.store(1); }
bool EMU_PowerDown() { return powerdown.load() != 0; }

// The window's read-outs label the four sticks by their place on the handset.
constexpr std::array<const char*, 4> stick_names = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

// Both tables share the same numbering, so "ELE" and "LEFT_V" each give input 2.
int EMU_AnalogByName(const char* name) {
    for (size_t i = 0; i < analog_names.size(); i++)
        if (strcasecmp(name, analog_names[i]) == 0) return static_cast<int>(i) + 1;
    for (size_t i = 0; i < stick_names.size(); i++)
        if (strcasecmp(name, stick_names[i]) == 0) return static_cast<int>(i) + 1;
    return -1;
}

int EMU_SwitchByName(const char* name) {
    for (size_t i = 0; i < switch_names.size(); i++)
        if (strcasecmp(name, switch_names[i]) == 0) return static_cast<int>(i);
    return -1;
}

int EMU_ButtonByName(const char* name) {
    for (size_t i = 0; i < button_names.size(); i++)
        if (strcasecmp(name, button_names[i]) == 0) return static_cast<int>(i);
    return -1;
}

void set_stick_positions() {
    // Centres the knobs as well as the sticks; a mode outside 1 to 4 leaves everything centred.
    for (auto& a : analog) a.store(0);
    if (Transmitter.mode == 1 || Transmitter.mode == 3)
        analog[2].store(CHAN_MIN_VALUE);  // throttle on the right vertical stick
    else if (Transmitter.mode == 2 || Transmitter.mode == 4)
        analog[1].store(CHAN_MIN_VALUE);  // throttle on the left vertical stick
}

uint32_t ScanButtons() { return buttons.load() | pad_buttons.load(); }

void CHAN_Init() {}

int32_t CHAN_ReadInput(int n) {
    if (n >= 1 && n <= EMU_NUM_ANALOG) return analog[n - 1].load();
    EmuSwitchPosition p;
    if (!EMU_SwitchPositionOfInput(n, p)) return 0;
    // With a MIX counter of 4 the position is 4 % 3 = 1, so input 18 reads the maximum while 17
    // and 19 read the minimum.
    const int shown = counters[switch_count(p.sw)].load() % EMU_SwitchPositions(p.sw);
    return shown == p.position ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
}

int32_t CHAN_ReadRawInput(int n) { return CHAN_ReadInput(n); }
