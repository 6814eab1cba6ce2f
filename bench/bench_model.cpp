/*
 * Fills the global Model record with fixed, repeatable data for the benchmarks. Values come from
 * loop counters and remainders, not random numbers, so each run starts from the same model. The
 * Full functions each overwrite their own part of Model and leave the rest alone, so a caller
 * clears or loads a model first and then combines the parts it wants. ProtocolModel clears the
 * record itself and also sets Channels.
 */
#include "bench/bench_model.h"

#include <cstring>

#include "core/records.h"
#include "model/mixer.h"

namespace bench {

void ClearModel(const char* name) {
    std::memset(&Model, 0, sizeof(Model));
    // A longer name is cut; the last byte, zeroed by the memset, still ends the string.
    std::strncpy(Model.name, name, sizeof(Model.name) - 1);
}

void FullMixers() {
    Model.ail_mix = Model.ele_mix = Model.col_mix = 60;
    static constexpr uint8_t curves[] = {CURVE_EXPO,     CURVE_5POINT, CURVE_NONE,   CURVE_13POINT,
                                         CURVE_DEADBAND, CURVE_ABSVAL, CURVE_9POINT, CURVE_GT_ZERO};
    static constexpr uint8_t muxes[] = {MUX_REPLACE, MUX_ADD, MUX_MULTIPLY, MUX_MAX,
                                        MUX_MIN,     MUX_ADD, MUX_DELAY,    MUX_REPLACE};
    int n = 0;
    for (int slot = 0; slot < NUM_CHANNELS; slot++) {
        Model.templates[slot] = MIXERTEMPLATE_COMPLEX;
        for (int k = 0; k < 4; k++, n++) {
            Mixer& m = Model.mixers[n];
            m.dest = static_cast<uint8_t>(slot);
            m.src = static_cast<uint8_t>(1 + (n % (NUM_INPUTS + 10)));  // inputs and earlier channels
            m.sw = k == 0 ? 0 : static_cast<uint8_t>(9 + n % 14);
            m.scalar = static_cast<int8_t>(50 + n % 70);
            m.offset = static_cast<int8_t>(n % 11 - 5);
            m.flags = static_cast<uint8_t>((k == 0 ? uint8_t{MUX_REPLACE} : muxes[n % 8]) | MIXER_USETRIM);
            m.curve.type = curves[n % 8];
            m.curve.smooth = n % 3 == 0;
            for (int p = 0; p < MAX_POINTS; p++)
                m.curve.points[p] = static_cast<int8_t>((p * 37 + n * 11) % 201 - 100);
            m.curve.points[0] = static_cast<int8_t>(n % 40);
        }
    }
}

void FullLimits() {
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        Limit& l = Model.limits[c];
        // Defaults go in first, so a field not set below still holds a valid value.
        MIXER_SetDefaultLimit(&l);
        l.flags = c % 2 ? CH_REVERSE : 0;
        l.safetysw = c % 4 == 0 ? 16 : 0;  // GEAR1, off
        l.safetyval = -100;
        l.servoscale = static_cast<uint8_t>(80 + c);
        l.servoscale_neg = static_cast<uint8_t>(c % 3 ? 90 : 0);
        l.subtrim = static_cast<int16_t>(c * 7 - 40);
        l.speed = static_cast<uint8_t>(c % 5 ? 0 : 30);
        l.max = 140;
        l.min = 130;
    }
}

void DefaultLimits() {
    for (Limit& l : Model.limits) MIXER_SetDefaultLimit(&l);
}

void FullTrims() {
    for (int i = 0; i < NUM_TRIMS; i++) {
        Trim& t = Model.trims[i];
        t.src = static_cast<uint8_t>(i < 4 ? i + 1 : SRC_FIRST_CHANNEL + i);
        // Button pairs run 1/2, 3/4 up to 11/12 and then repeat, so trim 6 shares 1/2 with trim 0.
        t.pos = static_cast<uint8_t>(1 + 2 * (i % 6));
        t.neg = static_cast<uint8_t>(2 + 2 * (i % 6));
        t.step = static_cast<uint8_t>(i < 5 ? 1 : 20);
        t.sw = i % 2 ? 17 : 0;  // MIX
        for (int8_t& v : t.value) v = static_cast<int8_t>(i * 3 - 10);
    }
}

void FullTimers() {
    for (Timer& t : Model.timers) t = Timer{3, 10, 300, 0, TIMER_COUNTDOWN};
}

void FullAlarms() {
    for (int a = 0; a < TELEM_NUM_ALARMS; a++) {
        Model.telem_alarm[a] = static_cast<uint8_t>(1 + a);
        Model.telem_alarm_val[a] = 100 + a;
    }
}

namespace {
void element(int i, unsigned type, unsigned x, unsigned y, unsigned src, uint8_t e0 = 0, uint8_t e1 = 0,
             uint8_t e2 = 0) {
    LayoutElement& e = Model.layout.elem[i];
    // Clears the whole element, so extra bytes from an earlier layout do not survive.
    e = {};
    e.type = type;
    e.x = x;
    e.y = y;
    e.src = src;
    e.extra[0] = e0;
    e.extra[1] = e1;
    e.extra[2] = e2;
}
}  // namespace

void FullLayout() {
    // Counts the elements as they are placed, 27 in all (0 to 26); later ones keep what they held.
    int n = 0;
    element(n++, ELEM_BATTERY, 56, 0, 0);
    element(n++, ELEM_TXPOWER, 44, 0, 0);
    element(n++, ELEM_MODELICO, 30, 3, 0);
    element(n++, ELEM_BIGBOX, 5, 4, 1);
    element(n++, ELEM_BIGBOX, 49, 4, 2);
    for (int i = 0; i < 4; i++) element(n++, ELEM_SMALLBOX, 5 + 14 * i, 8, 63 + i);
    const uint8_t toggles[6] = {9, 11, 13, 15, 17, 20};
    for (int i = 0; i < 6; i++) element(n++, ELEM_TOGGLE, 21 + 4 * i, 12, toggles[i], 1, 2, 3);
    for (int i = 0; i < 8; i++) element(n++, ELEM_BAR, 6 + 3 * i, 14, 1 + i);
    element(n++, ELEM_VTRIM, 1, 4, 1);
    element(n++, ELEM_VTRIM, 63, 4, 2);
    element(n++, ELEM_HTRIM, 6, 23, 3);
    element(n++, ELEM_HTRIM, 38, 23, 4);
}

void ProtocolModel(int protocol) {
    ClearModel("");
    Model.protocol = protocol;
    Model.fixed_id = 0x123456;
    // Channel 0 gets -8000, channel 1 gets -6889 and channel 15 gets 8665.
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = i * 1111 - 8000;
}

}  // namespace bench
