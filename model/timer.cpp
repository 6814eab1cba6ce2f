/*
 * Counts model time in milliseconds by adding, on each pass, the clock time since a running
 * timer's last step, so a late pass loses nothing. timer_state tells whether a timer runs,
 * timer_val holds its count and last_time the moment up to which it has been counted. Whatever
 * starts a timer must set last_time as well, or the first step would count the time it stood
 * still. TIMER_Update takes starts, speeds and resets from mixer sources and hands countdowns to a
 * helper that also picks their sounds. Sounds and the safety hold go through `actions`, which can
 * be exchanged.
 */
#include "model/timer.h"

#include <cstdlib>

#include "core/records.h"
#include "core/tfp_format.h"
#include "core/translate.h"
#include "hal/clock.h"
#include "hal/inputs.h"
#include "model/mixer.h"
#include "model/model_hooks.h"

namespace {

constexpr int32_t PERMANENT_MAX = 359999899;  // 99:59:59.9
constexpr uint32_t MS_PER_MINUTE = 60000;

uint8_t timer_state[NUM_TIMERS];
int32_t timer_val[NUM_TIMERS];
uint32_t last_time[NUM_TIMERS];
// Inactivity alarm: next alarm time (0 = not armed) and last throttle magnitude.
uint32_t power_timer;
int32_t power_throttle;

int waiting_for_safe() { return MODEL_Hooks().waiting_for_safe(); }

constexpr TimerActions firmware_actions = {MUSIC_Play, waiting_for_safe};
const TimerActions* actions = &firmware_actions;

bool is_prop(TimerType t) { return t == TIMER_STOPWATCH_PROP || t == TIMER_COUNTDOWN_PROP; }

// Channels are read with the safety step only, as the mixer reports them.
int32_t source_value(uint8_t src) {
    const int32_t v = MIXER_GetSourceVal(SRC_Number(src), APPLY_SAFETY);
    return SRC_IsInverted(src) ? -v : v;
}

// On means above -9000: a source at -10000 is off, one resting at 0 is on.
bool source_on(uint8_t src) { return source_value(src) + 10000 > 1000; }

// Whether a multiple of `interval` lies in (v - delta, v): crossed this step.
bool crossed(int64_t v, int64_t mark, int64_t delta) { return v > mark && mark >= v - delta; }

// Sounds are chosen from the value before the step, then the step is taken. The 64-bit copies keep
// the sums and differences from overflowing.
void countdown(unsigned i, int32_t delta) {
    const int64_t v = timer_val[i];
    const int64_t pre_time = Transmitter.countdown_timer_settings.prealert_time;
    const int64_t pre_int = Transmitter.countdown_timer_settings.prealert_interval;
    const int64_t up_int = Transmitter.countdown_timer_settings.timeup_interval;
    // The extra 1000 ms lets the crossing of prealert_time itself be heard. With an interval of
    // 2000, v = 4050 and a step of 100, the mark is 4000 and the warning plays. The last warning
    // is at 2000, since v must exceed the interval.
    if (pre_time && pre_int && v > pre_int && v < pre_time + 1000) {
        if (crossed(v, (v / pre_int) * pre_int, delta)) actions->play(MUSIC_TIMER_WARNING);
    }
    const Music alarm = static_cast<Music>(MUSIC_ALARM1 + i);
    if (v < 0 && up_int) {
        // Division rounds towards zero, so one interval is subtracted first to get the mark below
        // v. With v = -1950 and an interval of 2000: -3950 / 2000 = -1, mark -2000, crossed by a
        // step of 100.
        if (crossed(v, ((v - up_int) / up_int) * up_int, delta)) actions->play(alarm);
    }
    // The alarm for reaching zero. A step of 0 fails v < delta, so a proportional countdown halted
    // at 0 does not repeat it.
    if (v >= 0 && v < delta) actions->play(alarm);
    timer_val[i] = static_cast<int32_t>(v - delta);
}

}  // namespace

// The pointer is kept, not a copy: the table must live as long as it is in use.
void TIMER_SetActions(const TimerActions* a) { actions = a ? a : &firmware_actions; }

void TIMER_Reset(unsigned i) {
    if (i >= static_cast<unsigned>(NUM_TIMERS)) return;
    const Timer& t = Model.timers[i];
    if (is_prop(t.type)) {
        // Proportional timers run from the reset on; their source sets the speed, and without a
        // source the speed is 0.
        timer_state[i] = 1;
        last_time[i] = CLOCK_getms();
    } else {
        timer_state[i] = 0;
    }
    switch (t.type) {
        case TIMER_COUNTDOWN:
        case TIMER_COUNTDOWN_PROP: timer_val[i] = t.time * 1000; break;
        // A permanent timer goes back to the value kept in the model, which TIMER_Update keeps
        // equal to the count, so a reset does not zero it.
        case TIMER_PERMANENT: timer_val[i] = t.val; break;
        default: timer_val[i] = 0; break;
    }
}

void TIMER_Init() {
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_TIMERS); i++) TIMER_Reset(i);
    power_timer = 0;
    power_throttle = 0;
}

void TIMER_StartStop(unsigned i) {
    if (i >= static_cast<unsigned>(NUM_TIMERS) || is_prop(Model.timers[i].type)) return;
    // Lasts only for a timer without a source; with one, the next TIMER_Update sets the state from
    // the source again.
    timer_state[i] = !timer_state[i];
    if (timer_state[i]) last_time[i] = CLOCK_getms();
}

int32_t TIMER_GetValue(unsigned i) { return i < static_cast<unsigned>(NUM_TIMERS) ? timer_val[i] : 0; }

void TIMER_SetValue(unsigned i, int32_t value) {
    if (i >= static_cast<unsigned>(NUM_TIMERS) || Model.timers[i].type != TIMER_PERMANENT) return;
    timer_val[i] = value;
    Model.timers[i].val = value;
}

const char* TIMER_Name(char* buf, unsigned i) {
    tfp_snprintf(buf, 24, "%s%d", _tr("Timer"), static_cast<int>(i + 1));
    return buf;
}

const char* TIMER_SetString(char* buf, int32_t ms) {
    const char* sign = ms < 0 ? "-" : "";
    // Widened before negating, because the lowest int32_t has no positive counterpart. Fractions
    // are cut: -500 ms gives "-00:00".
    const uint32_t secs = static_cast<uint32_t>(ms < 0 ? -static_cast<int64_t>(ms) : ms) / 1000;
    const unsigned h = secs / 3600;
    const unsigned m = (secs / 60) % 60;
    const unsigned s = secs % 60;
    if (h == 0)
        tfp_snprintf(buf, 24, "%s%02u:%02u", sign, m, s);
    else
        tfp_snprintf(buf, 24, "%s%02u:%02u:%02u", sign, h, m, s);
    return buf;
}

void TIMER_Power() {
    const uint32_t now = CLOCK_getms();
    const bool thr_is_2 = Transmitter.mode == 2 || Transmitter.mode == 4;
    const int throttle_input = thr_is_2 ? 2 : 3;
    const int other_input = thr_is_2 ? 3 : 2;
    const uint32_t period = Transmitter.power_alarm * MS_PER_MINUTE;
    // 0 means not armed, so the first call after TIMER_Init starts a full period.
    if (power_timer == 0) power_timer = period + now;

    const int32_t throttle = std::abs(CHAN_ReadInput(throttle_input));
    // The throttle may rest away from centre, so its change since the last pass counts, not its
    // position. The other three inputs count as active while deflected by 1000 or more.
    const bool active = std::abs(CHAN_ReadInput(other_input)) >= 1000 ||
                        std::abs(CHAN_ReadInput(1)) >= 1000 || std::abs(CHAN_ReadInput(4)) >= 1000 ||
                        std::abs(throttle - power_throttle) > 999 || ScanButtons() != 0;
    if (active) {
        power_timer = period + now;
    } else if (static_cast<int32_t>(now - power_timer) > 0) {
        power_timer = now + 2000;
        actions->play(MUSIC_SHUTDOWN);
    }
    power_throttle = throttle;
}

void TIMER_Update() {
    const uint32_t now = CLOCK_getms();
    if (actions->waiting_for_safe()) {
        // Frozen: the wait must not be counted once the protocol starts.
        for (uint32_t& t : last_time) t = now;
        return;
    }
    if (Transmitter.power_alarm) TIMER_Power();
    for (unsigned i = 0; i < static_cast<unsigned>(NUM_TIMERS); i++) {
        Timer& t = Model.timers[i];
        const bool prop = is_prop(t.type);
        int32_t percent = 0;  // speed of a proportional timer
        if (t.src) {
            if (prop) {
                // The magnitude counts, so both directions run the timer forward: -5000 gives 50
                // percent, and a 100 ms step adds 50 ms.
                percent = std::abs(source_value(t.src)) / 100;
                if (percent > 100) percent = 100;
            } else {
                const uint8_t on = source_on(t.src) ? 1 : 0;
                if (on != timer_state[i]) {
                    timer_state[i] = on;
                    if (on) last_time[i] = now;
                }
            }
        }
        if (timer_state[i]) {
            int32_t delta = static_cast<int32_t>(now - last_time[i]);
            if (prop) delta = static_cast<int32_t>(static_cast<int64_t>(delta) * percent / 100);
            switch (t.type) {
                case TIMER_PERMANENT:
                    timer_val[i] += delta;
                    if (timer_val[i] > PERMANENT_MAX) timer_val[i] = 0;
                    t.val = timer_val[i];
                    break;
                case TIMER_COUNTDOWN:
                case TIMER_COUNTDOWN_PROP: countdown(i, delta); break;
                default: timer_val[i] += delta; break;
            }
            // Also moved at 0 percent, so time spent at zero speed is not made up later.
            last_time[i] = now;
        }
        // Comes after the step and acts on the level, not the edge: while the source stays on, the
        // timer is reset on each pass.
        if (t.resetsrc && source_on(t.resetsrc)) TIMER_Reset(i);
    }
}
