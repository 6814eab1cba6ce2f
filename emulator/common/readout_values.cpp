/*
 * Turns typed percentages and wheel turns into changes of the emulated controls. Setting a value
 * and turning the wheel split the input number alike: up to EMU_NUM_ANALOG it is a stick or knob,
 * from there to NUM_INPUTS a single position of a switch, and anything else is ignored.
 */
#include "emulator/common/readout_values.h"

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "hal/inputs.h"

namespace {
constexpr int32_t ONE_PERCENT = 100;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void set_switch_input(int n, bool on) {
    EmuSwitchPosition p;
    if (!EMU_SwitchPositionOfInput(n, p)) return;
    const auto [sw, pos] = p;
    if (on) {
        EMU_SetSwitch(sw, pos);
        return;
    }
    if (CHAN_ReadInput(n) <= 0) return;  // already off it
    const int last = EMU_SwitchPositions(sw) - 1;
    // Leaving the last position goes one down, leaving position 0 goes to 1, and a middle one goes
    // to 0. A two-position switch therefore simply flips.
    EMU_SetSwitch(sw, pos == last ? pos - 1 : pos == 0 ? 1 : 0);
}
}  // namespace

bool READOUT_ParsePercent(const char* text, int32_t& value) {
    if (!text) return false;
    const char* p = text;
    while (is_blank(*p)) p++;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    // Hundredths of a percent, with one more digit to round on; anything
    // past 100 % is clamped, so the count stops growing long before it
    // could overflow.
    int64_t thousandths = 0;
    int digits = 0;
    while (is_digit(*p)) {
        // For "12.5" the whole part gives 12000 and the fraction adds 500; 12500 then rounds to
        // 1250, which is 12.5 %.
        if (thousandths < 10000000) thousandths = thousandths * 10 + (*p - '0') * 1000;
        p++;
        digits++;
    }
    if (*p == '.' || *p == ',') {
        p++;
        // The place runs 100, 10, 1, then 0, so digits past the third decimal are accepted but add
        // nothing.
        int64_t place = 100;
        while (is_digit(*p)) {
            thousandths += (*p - '0') * place;
            place /= 10;
            p++;
            digits++;
        }
    }
    // Refuses a lone sign or point, while ".5" passes.
    if (!digits) return false;
    while (is_blank(*p)) p++;
    if (*p == '%') p++;
    while (is_blank(*p)) p++;
    if (*p) return false;
    // Rounds before the sign is applied, so halves go away from zero: "-0.005" gives -1.
    int64_t v = (thousandths + 5) / 10;
    if (v > CHAN_MAX_VALUE) v = CHAN_MAX_VALUE;
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

void READOUT_SetInput(int n, int32_t value) {
    if (n >= 1 && n <= EMU_NUM_ANALOG)
        EMU_SetAnalog(n, value);
    else if (n > EMU_NUM_ANALOG && n <= NUM_INPUTS)
        set_switch_input(n, value > 0);
}

void READOUT_Wheel(int n, int notches, bool shift) {
    if (!notches) return;
    if (n >= 1 && n <= EMU_NUM_ANALOG) {
        const int64_t step = static_cast<int64_t>(notches) * (shift ? 10 : 1) * ONE_PERCENT;
        const int64_t v = EMU_GetAnalog(n) + step;
        EMU_SetAnalog(n, static_cast<int32_t>(v < CHAN_MIN_VALUE   ? CHAN_MIN_VALUE
                                              : v > CHAN_MAX_VALUE ? CHAN_MAX_VALUE
                                                                   : v));
    } else if (n > EMU_NUM_ANALOG && n <= NUM_INPUTS) {
        set_switch_input(n, notches > 0);
    }
}
