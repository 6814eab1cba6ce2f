// Trims: their buttons, steps, tones and switch-like modes.
#include <cstdlib>

#include "core/buttons.h"
#include "hal/clock.h"
#include "hal/sound.h"
#include "model/mixer.h"
#include "model/mixer_internal.h"

namespace {

ButtonListener button_action;
// Time of the last stepping tone, used to space the tones out while a button repeats.
uint32_t last_trim_music_time;
MixerToneFn tone_output;

// Step values from here on select a switch mode instead of a step size; MIXER_UpdateTrim branches
// on this.
constexpr uint8_t TRIM_SWITCH_FIRST = TRIM_ONOFF;

void buzzer_tone(unsigned frequency, unsigned volume, unsigned msec) {
    SOUND_SetFrequency(frequency, volume);
    SOUND_StartWithoutVibrating(msec, nullptr);
}

// A trim used as a switch: the buttons set its value to a switch level.
void switch_trim(const Trim& trim, int8_t* t, bool neg, uint8_t flags) {
    // Long-press events match neither flag and change nothing here.
    const bool press = flags & BUTTON_PRESS;
    const bool release = flags & BUTTON_RELEASE;
    switch (trim.step) {
        case TRIM_ONOFF:
            if (press) *t = neg ? -100 : 100;
            break;
        case TRIM_TOGGLE:
            // Any value other than -100 goes to -100 first, so a toggle still at 0 needs a second
            // press to reach 100.
            if (press) *t = (*t == -100) ? 100 : -100;
            break;
        case TRIM_MOMENTARY:
            // Both buttons act alike here: held gives 100, released gives -100.
            if (press)
                *t = 100;
            else if (release)
                *t = -100;
            break;
        case TRIM_SWITCH_TYPES:
            if (press)
                *t = neg ? -100 : 100;
            else if (release)
                *t = 0;
            break;
        default: break;
    }
}

void step_trim(const Trim& trim, int8_t* t, bool neg, bool long_press) {
    const int m = long_press ? 9 : 1;
    // Steps up to 10 move by 1, or 9 on a long press. Above 10 the step is in tenths: 50 moves by
    // 5, or 45 on a long press. From 100 on the long press makes no difference: 100 moves by 10,
    // 110 by 20.
    int delta = trim.step >= 100 ? trim.step - 90 : (trim.step > 10 ? trim.step * m / 10 : m);
    if (neg) delta = -delta;

    const int old = *t;
    const int n = old + delta;
    bool stop = true;
    // From 5 a delta of -10 gives 0, not -5. A trim already at 0 is not held, as both tests need a
    // nonzero old value. Landing exactly on 100 or -100 is an ordinary step; only going past it
    // counts as a stop.
    if ((old > 0 && n <= 0) || (old < 0 && n >= 0))
        *t = 0;  // stops at centre when crossing it
    else if (n > 100)
        *t = 100;
    else if (n < -100)
        *t = -100;
    else {
        *t = static_cast<int8_t>(n);
        stop = false;
    }
    if (stop && long_press) BUTTON_InterruptLongPress();

    // The centre tone skips the 150 ms spacing below, so reaching centre is heard even in a fast
    // repeat.
    if (*t == 0) {
        mixer_tone(3951);
        return;
    }
    const uint32_t now = CLOCK_getms();
    // The unsigned difference stays right when the millisecond clock wraps.
    if (now - last_trim_music_time <= 150) return;
    last_trim_music_time = now;
    // For coarse steps the pitch gives the distance from centre: 50 sounds at 1500. Fine steps
    // only tell the direction, 1300 moving away from centre and 1000 otherwise.
    if (std::abs(delta) > 8)
        mixer_tone(std::abs(*t) * 10 + 1000);
    else
        mixer_tone(std::abs(*t) > std::abs(old) ? 1300 : 1000);
}

}  // namespace

void mixer_trim_init() { last_trim_music_time = 0; }

void mixer_tone(unsigned frequency) {
    const unsigned volume = Transmitter.volume * 10u;
    (tone_output ? tone_output : buzzer_tone)(frequency, volume, 100);
}

void MIXER_SetToneOutput(MixerToneFn tone) { tone_output = tone; }

// Returns a pointer into Model, so a caller changes the trim in place. Which slot it points to
// depends on the switch at the time of the call, so fetch it again rather than keep it.
int8_t* MIXER_GetTrim(unsigned i) {
    if (i >= static_cast<unsigned>(NUM_TRIMS)) return nullptr;
    Trim& trim = Model.trims[i];
    const unsigned sw = SRC_Number(trim.sw);
    if (sw == 0) return &trim.value[0];
    // The switch's positions are consecutive sources from `sw` on; the scan
    // stops at the last source.
    for (unsigned k = 0;
         k < static_cast<unsigned>(NUM_TRIM_ELEMS) && sw + k <= static_cast<unsigned>(SRC_LAST); k++) {
        // The first position that is on wins; for an inverted switch that is the first one whose
        // raw value is negative. If none qualifies, slot 0 is used.
        const int32_t v = SRC_IsInverted(trim.sw) ? -raw[sw + k] : raw[sw + k];
        if (v > 0) return &trim.value[k];
    }
    return &trim.value[0];
}

int32_t MIXER_GetTrimValue(unsigned i) {
    const int8_t* t = MIXER_GetTrim(i);
    if (!t) return 0;
    const uint8_t step = Model.trims[i].step;
    // Small steps also scale the range: value 50 gives 2500 at step 5, but 5000 at step 10 and
    // above.
    return step > 9 ? *t * 100 : *t * step * 10;
}

int32_t mixer_get_trim(unsigned src) {
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_TRIMS); i++) {
        const uint8_t tsrc = Model.trims[i].src;
        // A trim's source is mapped through the stick mode before the comparison, so `src` has to
        // be a hardware input number. If several trims act on it, the first one counts.
        if (tsrc && static_cast<unsigned>(MIXER_MapChannel(tsrc)) == src) return MIXER_GetTrimValue(i);
    }
    return 0;
}

int MIXER_SourceHasTrim(unsigned src) {
    for (const Trim& trim : Model.trims)
        if (trim.src && static_cast<unsigned>(MIXER_MapChannel(trim.src)) == src) return 1;
    return 0;
}

void MIXER_RegisterTrimButtons() {
    // The same listener object is used each time, so it leaves the chain before it is registered
    // again. The mask is built from the buttons set now; call this again after a trim's buttons
    // change.
    BUTTON_UnregisterCallback(&button_action);
    uint32_t mask = 0;
    for (const Trim& trim : Model.trims) mask |= CHAN_ButtonMask(trim.pos) | CHAN_ButtonMask(trim.neg);
    BUTTON_RegisterCallback(&button_action, mask, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS,
                            MIXER_UpdateTrim, nullptr);
}

int MIXER_UpdateTrim(uint32_t buttons, uint8_t flags, void*) {
    const bool long_press = flags & BUTTON_LONGPRESS;
    int handled = 0;
    // The loop does not stop at a match, so one button can drive several trims.
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_TRIMS); i++) {
        const Trim& trim = Model.trims[i];
        // If both buttons of a trim are in the mask, the negative one wins.
        const bool neg = buttons & CHAN_ButtonMask(trim.neg);
        if (!neg && !(buttons & CHAN_ButtonMask(trim.pos))) continue;
        handled = 1;
        int8_t* t = MIXER_GetTrim(i);
        if (trim.step >= TRIM_SWITCH_FIRST) {
            switch_trim(trim, t, neg, flags);
            continue;
        }
        // A stepping trim ignores the release, yet the event is still reported as handled.
        if (flags & BUTTON_RELEASE) continue;
        step_trim(trim, t, neg, long_press);
    }
    return handled;
}
