// The mixer cycle: inputs, lines, swash outputs and the limit pipeline.
#include "model/mixer.h"

#include <cstdlib>
#include <cstring>

#include "hal/inputs.h"
#include "model/curves.h"
#include "model/mixer_internal.h"

namespace {

// Takes 64 bits so that sums and products are limited before they are narrowed.
constexpr int32_t clamp_value(int64_t v) {
    return v > MIXER_VALUE_MAX ? MIXER_VALUE_MAX
                               : (v < MIXER_VALUE_MIN ? MIXER_VALUE_MIN : static_cast<int32_t>(v));
}

uint8_t ppm_mode() { return PPMIN_Mode(Model.ppm_in_setup); }

// Number of PPM inputs the capture supplies: the model may hold up to 63.
int ppm_count() {
    const int n = PPMIN_NumChannels(Model.ppm_in_setup);
    return n > MAX_PPM_IN_CHANNELS ? MAX_PPM_IN_CHANNELS : n;
}

// The trainer switch hands channels or sticks over to the PPM input.
bool trainer_on() {
    return SRC_Number(Model.ppm_in_switch) && mixer_switch_value(raw, Model.ppm_in_switch) > 0;
}

// Position of `value` in ppm_map, or -1.
int ppm_map_find(int value) {
    for (int k = 0; k < MAX_PPM_IN_CHANNELS; k++)
        if (Model.ppm_map[k] == value) return k;
    return -1;
}

// Lets the channel move from *orig, its value before this pass over the lines, toward d by a
// limited step. The line's own value v sets the step and is not mixed in: 5000 is 50 %, so the
// step is 50000 / 2500 = 20 units a cycle, and 10000 gives 10.
int32_t delay_line(int32_t v, int32_t d, const int32_t* orig) {
    if (v == 0 || !orig) return d;
    const int32_t pct = std::abs(v / 100);
    // Below 1 % there is no travel time to keep: no delay.
    if (pct == 0) return d;
    const int32_t rate = 50000 / (pct * 50);
    if (d - *orig > rate) return *orig + rate;
    if (d - *orig < -rate) return *orig - rate;
    return d;
}

// Sounds when the channel reaches or crosses v and returns d unchanged. A beep_armed of 0 means a
// beep may sound; it returns to 0 once d is more than 100 units from v, so resting on the point
// beeps once. Clearing comes first so that a jump across, such as -300 to 400 with v 0, still
// sounds in the same cycle.
int32_t beep_line(Mixer* m, int32_t v, int32_t d, const int32_t* orig) {
    if (!orig) return d;
    if (std::abs(v - d) > 100) m->beep_armed = 0;
    if (!m->beep_armed && ((*orig < v && v < d) || (*orig > v && v > d) || std::abs(v - d) <= 10)) {
        m->beep_armed = 1;
        mixer_tone(3951);
    }
    return d;
}

}  // namespace

// Callers take a result above 0 as on. A source at exactly 0 is therefore off both plain and
// inverted.
int32_t mixer_switch_value(const int32_t* values, unsigned src) {
    const unsigned idx = SRC_Number(src);
    if (idx > static_cast<unsigned>(SRC_LAST)) return 0;
    return SRC_IsInverted(src) ? -values[idx] : values[idx];
}

void MIXER_Init() {
    std::memset(raw, 0, sizeof(raw));
    std::memset(Channels, 0, sizeof(Channels));
    mixer_trim_init();
}

void MIXER_Reset() {
    MIXER_Init();
    // Written one by one because the array is volatile, which memset does not accept.
    for (volatile int32_t& c : ppmChannels) c = 0;
    ppmSync = 0;
    MIXER_SetToneOutput(nullptr);
}

// Mode 2 swaps 2 and 3, mode 3 swaps 1 and 4, and mode 4 does both. Each mapping is its own
// inverse, so it serves in either direction.
int MIXER_MapChannel(int n) {
    switch (Transmitter.mode) {
        case 2:
            if (n == 2) return 3;
            if (n == 3) return 2;
            return n;
        case 3:
            if (n == 1) return 4;
            if (n == 4) return 1;
            return n;
        case 4:
            switch (n) {
                case 1: return 4;
                case 4: return 1;
                case 2: return 3;
                case 3: return 2;
                default: return n;
            }
        default: return n;
    }
}

void MIXER_UpdateRawInputs() {
    const bool stick_mode = ppm_mode() == PPM_IN_TRAIN2;
    for (int i = 1; i <= NUM_INPUTS; i++) {
        // The switch is read as it stands in raw now: inputs before it see
        // its previous cycle.
        const int k = (stick_mode && trainer_on()) ? ppm_map_find(i) : -1;
        if (k >= 0) {
            // Without sync the input keeps its last value; the local stick is not read in its
            // place.
            if (ppmSync) raw[i] = ppmChannels[k];
            continue;
        }
        raw[i] = CHAN_ReadInput(MIXER_MapChannel(i));
    }
    // Here too a lost sync leaves the last values standing.
    if (ppm_mode() == PPM_IN_SOURCE && ppmSync) {
        const int n = ppm_count();
        for (int k = 0; k < n; k++) raw[SRC_FIRST_PPM + k] = ppmChannels[k];
    }
}

void MIXER_ApplyMixer(Mixer* m, int32_t* values, const int32_t* orig) {
    const unsigned src = SRC_Number(m->src);
    // Also protects the array accesses below, as the source and destination come from the model.
    if (src == 0 || src > static_cast<unsigned>(SRC_LAST) || m->dest >= NUM_CHANNELS) return;
    // Only the low 7 bits decide whether a switch is given: an inverted "none"
    // is always on.
    if (SRC_Number(m->sw) && mixer_switch_value(values, m->sw) <= 0) return;

    int32_t v = SRC_IsInverted(m->src) ? -values[src] : values[src];
    v = CURVE_Evaluate(v, &m->curve);
    // Scalar and offset are percentages: an input of 5000 with scalar 50 and offset 10 gives 2500
    // + 1000 = 3500.
    v = v * m->scalar / 100 + m->offset * 100;

    // What earlier lines made of the channel in this cycle. For the first line it is still the
    // previous cycle's value, since nothing clears raw in between; a channel whose lines are all
    // switched off holds its value for the same reason.
    const int32_t d = values[SRC_FIRST_CHANNEL + m->dest];
    int64_t r = v;
    switch (MIXER_MuxType(*m)) {
        // 10000 counts as one: 5000 times 5000 gives 2500.
        case MUX_MULTIPLY: r = static_cast<int64_t>(d) * v / 10000; break;
        case MUX_ADD: r = static_cast<int64_t>(v) + d; break;
        case MUX_MAX: r = d > v ? d : v; break;
        case MUX_MIN: r = d < v ? d : v; break;
        case MUX_DELAY: r = delay_line(v, d, orig); break;
        case MUX_BEEP: r = beep_line(m, v, d, orig); break;
        default: break;  // replace, and any unknown type
    }
    // Added after the combination, so a multiply does not scale this line's trim. The trim follows
    // the source's inversion.
    if (MIXER_UsesTrim(*m)) {
        const int32_t trim = mixer_get_trim(src);
        r += SRC_IsInverted(m->src) ? -trim : trim;
    }
    values[SRC_FIRST_CHANNEL + m->dest] = clamp_value(r);
}

void MIXER_EvalMixers(int32_t* values) {
    int32_t orig[NUM_CHANNELS];
    // The copy must be taken before any line runs, because delay and beep lines compare with the
    // channel's value at the start of the pass.
    std::memcpy(orig, values + SRC_FIRST_CHANNEL, sizeof(orig));
    for (Mixer& m : Model.mixers) {
        // The first line without a source ends the list; lines behind it are not run. Order
        // matters, as a line sees the channels already written by those above it.
        if (m.src == 0) break;
        MIXER_ApplyMixer(&m, values, m.dest < NUM_CHANNELS ? &orig[m.dest] : nullptr);
    }
}

// Blends the first three virtual channels into output n, 1 to 3. Inversion and the percentage
// mixes are applied before the geometry.
int32_t MIXER_CreateCyclicOutput(const int32_t* values, unsigned n) {
    if (n < 1 || n > 3) return 0;
    if (Model.swash_type == SWASH_TYPE_NONE) return values[SRC_FIRST_VIRT - 1 + n];
    int32_t a = values[SRC_FIRST_VIRT];
    int32_t e = values[SRC_FIRST_VIRT + 1];
    int32_t c = values[SRC_FIRST_VIRT + 2];
    if (Model.swash_invert & 0x01) e = -e;
    if (Model.swash_invert & 0x02) a = -a;
    if (Model.swash_invert & 0x04) c = -c;
    a = Model.ail_mix * a / 100;
    e = Model.ele_mix * e / 100;
    c = Model.col_mix * c / 100;
    switch (Model.swash_type) {
        // With a 0, e 1000 and c 2000 the outputs are 1000, 2500 and 2500: their mean stays at c,
        // so e tilts without lifting.
        case SWASH_TYPE_120: return n == 1 ? c - e : (n == 2 ? c + e / 2 + a : c + e / 2 - a);
        case SWASH_TYPE_120X: return n == 1 ? c - a : (n == 2 ? c + a / 2 + e : c + a / 2 - e);
        case SWASH_TYPE_140: return n == 1 ? c - e : (n == 2 ? c + e + a : c + e - a);
        case SWASH_TYPE_90: return n == 1 ? c - e : (n == 2 ? c + a : c - a);
        default: return values[SRC_FIRST_VIRT - 1 + n];
    }
}

// Runs the stages chosen by flags in a fixed order. With all in use, 8000 at scale 150 becomes
// 12000, reversed -12000, with subtrim 20 -11800, and a min of 100 cuts it to -10000.
int32_t MIXER_ApplyLimits(unsigned channel, const Limit* limit, const int32_t* values,
                          const int32_t* previous, int flags) {
    if (channel >= static_cast<unsigned>(NUM_CHANNELS)) return 0;
    int64_t v = static_cast<int64_t>(values[SRC_FIRST_CHANNEL + channel]) +
                mixer_get_trim(SRC_FIRST_CHANNEL + channel);
    // Channels beyond the outputs have no limits: they get their trim and nothing else.
    if (channel >= static_cast<unsigned>(NUM_OUT_CHANNELS) || !limit) return static_cast<int32_t>(v);

    bool safety = false;
    // The switch is read from raw, as the lines see it: reading it through the
    // limits could recurse when a channel is its own safety switch.
    if ((flags & APPLY_SAFETY) && SRC_Number(limit->safetysw) &&
        mixer_switch_value(values, limit->safetysw) > 0) {
        // The safety value replaces the trimmed value but still passes through scale, reverse and
        // subtrim. The flag skips the speed limit, so the output goes there at once.
        safety = true;
        v = limit->safetyval * 100;
    }
    if (flags & APPLY_SCALAR) {
        // A zero servoscale_neg means that servoscale applies to both directions.
        v = (v < 0 && limit->servoscale_neg) ? v * limit->servoscale_neg / 100 : v * limit->servoscale / 100;
    }
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE)) v = -v;
    // Follows the reversal, so the subtrim's direction does not flip with it.
    if (flags & APPLY_SUBTRIM) v += limit->subtrim * 10;
    if ((flags & APPLY_SPEED) && !safety && previous && limit->speed) {
        // A speed of 60 allows 500 units a call. The previous output already includes scale,
        // reverse and subtrim, so the comparison belongs after those stages.
        const int32_t rate = 5 * (limit->speed * 10000 / 60) / 100;
        const int32_t prev = previous[channel];
        if (v - prev > rate)
            v = prev + rate;
        else if (v - prev < -rate)
            v = prev - rate;
    }
    // Last, so that no earlier stage can push the output past its limits. min is stored as a
    // positive amount.
    if (flags & APPLY_LIMITS) {
        if (v > limit->max * 100)
            v = limit->max * 100;
        else if (v < -limit->min * 100)
            v = -limit->min * 100;
        return static_cast<int32_t>(v);
    }
    return clamp_value(v);
}

int32_t MIXER_GetChannel(unsigned channel, int flags) {
    if (channel >= static_cast<unsigned>(NUM_CHANNELS)) return 0;
    if (channel < static_cast<unsigned>(NUM_OUT_CHANNELS) && ppm_mode() == PPM_IN_TRAIN1 && trainer_on()) {
        const int k = ppm_map_find(static_cast<int>(channel));
        // A channel handed to the trainer input bypasses limits and flags; without sync it holds
        // its last output.
        if (k >= 0) return ppmSync ? ppmChannels[k] : Channels[channel];
    }
    const Limit* limit = channel < static_cast<unsigned>(NUM_OUT_CHANNELS) ? &Model.limits[channel] : nullptr;
    return MIXER_ApplyLimits(channel, limit, raw, Channels, flags);
}

// The order is fixed: lines need fresh inputs, cyclic outputs need the virtual channels the lines
// produce, and the limits need both. Limited results go to Channels while raw keeps the unlimited
// ones, so lines that read a channel see it before its limits.
void MIXER_CalcChannels() {
    MIXER_UpdateRawInputs();
    MIXER_EvalMixers(raw);
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        const uint8_t t = Model.templates[c];
        if (t >= MIXERTEMPLATE_CYC1 && t <= MIXERTEMPLATE_CYC3)
            raw[SRC_FIRST_CHANNEL + c] = MIXER_CreateCyclicOutput(raw, t - MIXERTEMPLATE_CYC1 + 1);
    }
    // Channels[c] still holds the last cycle's output while its new value is computed, which the
    // speed limit depends on.
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) Channels[c] = MIXER_GetChannel(c, APPLY_ALL);
}

// Drops the inversion bit, so a caller that cares must negate the result itself. Channels are
// worked out anew from raw with the given flags.
int32_t MIXER_GetSourceVal(unsigned src, int flags) {
    src = SRC_Number(src);
    if (src > static_cast<unsigned>(SRC_LAST)) return 0;
    if (src >= static_cast<unsigned>(SRC_FIRST_CHANNEL) && src < static_cast<unsigned>(SRC_FIRST_PPM))
        return MIXER_GetChannel(src - SRC_FIRST_CHANNEL, flags);
    return raw[src];
}

int MIXER_SourceAsBoolean(unsigned src) {
    if (src == 0) return 0;
    int32_t v = MIXER_GetSourceVal(SRC_Number(src), APPLY_SAFETY);
    if (SRC_IsInverted(src)) v = -v;
    // On above -9000, unlike the test for more than 0 on mixer lines: a source at 0 counts as on
    // here, and one at -10000 as off.
    return v + 10000 > 1000;
}

// Hands out the live array, not a copy; it changes with each mixer cycle.
int32_t* MIXER_GetInputs() { return raw; }

int MIXER_GetCachedInputs(int32_t* values, unsigned threshold) {
    int changed = 0;
    for (int i = 1; i <= NUM_INPUTS; i++) {
        // Compares with the last accepted value, so slow drift adds up until it passes the
        // threshold. `values` starts at input 1 and needs NUM_INPUTS entries.
        if (static_cast<unsigned>(std::abs(raw[i] - values[i - 1])) > threshold) {
            values[i - 1] = raw[i];
            changed = 1;
        }
    }
    return changed;
}
