// The model's six telemetry alarms: one examined per call, each at most every
// 500 ms, the tune repeated every 2 s while one sounds, muting by offset.
#include <cstring>

#include "core/music.h"
#include "core/records.h"
#include "hal/clock.h"
#include "hal/sound.h"
#include "model/model_hooks.h"
#include "model/telemetry.h"

namespace {

// With regular calls a value counts as updated for 5 to 10 s after its last arrival: the flag is
// set in Telemetry.updated, moves to last_updated at the next move and drops out at the one after.
constexpr uint32_t UPDATE_MOVE_MS = 5000;
constexpr uint32_t ALARM_CHECK_MS = 500;
constexpr uint32_t ALARM_TUNE_MS = 2000;

enum : uint8_t { ALARM_QUIET = 0, ALARM_SOUNDING = 1 };  // 2 and more: muted

int k;
uint8_t alarm_state[TELEM_NUM_ALARMS];
int64_t mute_value[TELEM_NUM_ALARMS];  // wide: value minus 256 never overflows
uint32_t alarm_time[TELEM_NUM_ALARMS];
uint32_t last_updated[3];
uint32_t music_time;
uint32_t error_time;
bool armed;  // deadlines start from the first call's clock, not from 0
uint32_t tunes;

bool below(int i) { return (Model.telem_alarm_below >> i) & 1; }

}  // namespace

void TELEMETRY_Init() {
    memset(&Telemetry, 0, sizeof(Telemetry));
    k = 0;
    memset(alarm_state, 0, sizeof(alarm_state));
    memset(mute_value, 0, sizeof(mute_value));
    memset(alarm_time, 0, sizeof(alarm_time));
    memset(last_updated, 0, sizeof(last_updated));
    music_time = error_time = 0;
    armed = false;
    tunes = 0;
}

void TELEMETRY_Reset() { TELEMETRY_Init(); }

int TELEMETRY_AlarmState(int i) { return (i >= 0 && i < TELEM_NUM_ALARMS) ? alarm_state[i] : 0; }
uint32_t TELEMETRY_AlarmTunes() { return tunes; }

int TELEMETRY_IsUpdated(int telem) {
    if (telem == 255) {
        for (int i = 0; i < 3; i++)
            if (Telemetry.updated[i] | last_updated[i]) return 1;
        return 0;
    }
    if (telem < 0 || telem >= 32 * 3) return 0;
    // Value 65 (TELEM_GPS_SATCOUNT) is bit 1 of word 2.
    const uint32_t bit = 1u << (telem % 32);
    return ((Telemetry.updated[telem / 32] | last_updated[telem / 32]) & bit) ? 1 : 0;
}

void TELEMETRY_ResetAlarm(int i) {
    if (i < 0 || i >= TELEM_NUM_ALARMS) return;
    alarm_state[i] = ALARM_QUIET;
    mute_value[i] = 0;
}

void TELEMETRY_MuteAlarm() {
    for (int i = 0; i < TELEM_NUM_ALARMS; i++) {
        if (alarm_state[i] != ALARM_SOUNDING) continue;
        // The offset shifts the point at which the alarm can sound again. Above alarm, limit 100,
        // muted at 120: later checks need v - 120 > 100, so it returns past 220. Below alarm,
        // limit 50, muted at 30: the offset is 30 - 256 = -226 and v + 226 must be 50 or less, so
        // v must fall to -176.
        mute_value[i] = int64_t{TELEMETRY_GetValue(Model.telem_alarm[i])} - (below(i) ? 256 : 0);
        alarm_state[i]++;
    }
}

int TELEMETRY_HasAlarm(int telem) {
    for (int i = 0; i < TELEM_NUM_ALARMS; i++)
        if (Model.telem_alarm[i] == telem) return alarm_state[i] == ALARM_SOUNDING;
    return 0;
}

void TELEMETRY_Alarm() {
    // While the hook reports anything but 1, flags and deadlines stand still and the alarm states
    // stay as they were.
    if (MODEL_Hooks().telemetry_state() != 1) return;
    const uint32_t now = CLOCK_getms();
    if (!armed) {
        armed = true;
        error_time = music_time = now;
        for (auto& t : alarm_time) t = now;
    }
    if (CLOCK_Reached(now, error_time)) {
        error_time = now + UPDATE_MOVE_MS;
        for (int i = 0; i < 3; i++) {
            last_updated[i] = Telemetry.updated[i];
            Telemetry.updated[i] = 0;
        }
    }
    // Advances before use, so the first call after TELEMETRY_Init examines alarm 1, and alarm 0
    // ends the round.
    k = (k + 1) % TELEM_NUM_ALARMS;
    const int n = Model.telem_alarm[k];
    if (CLOCK_Reached(now, alarm_time[k])) {
        alarm_time[k] = now + ALARM_CHECK_MS;
        if (!TELEMETRY_IsUpdated(n)) {
            // This drops the mute offset too: a value that comes back beyond its limit sounds
            // again.
            TELEMETRY_ResetAlarm(k);
        } else {
            const int64_t v = TELEMETRY_GetValue(n);
            // A below alarm inverts the comparison. At exactly the limit an above alarm is
            // inactive and a below alarm active.
            const bool active = (v - mute_value[k] > Model.telem_alarm_val[k]) != below(k);
            if (active && alarm_state[k] == ALARM_QUIET)
                alarm_state[k] = ALARM_SOUNDING;
            else if (!active && alarm_state[k] != ALARM_QUIET)
                alarm_state[k] = ALARM_QUIET;
        }
    }
    // Outside the 500 ms check, so a tune can repeat on a call that did not read the value again.
    // music_time is shared by the alarms: two sounding together still start one tune per 2 s.
    if (alarm_state[k] == ALARM_SOUNDING && CLOCK_Reached(now, music_time)) {
        music_time = now + ALARM_TUNE_MS;
        if (k > 2 && n <= TELEMETRY_Type() + 9) MODEL_Hooks().show_telemetry_alarm();
        MUSIC_Play(static_cast<Music>(MUSIC_TELEMALARM1 + k));
        tunes++;
    }
}

void TELEMETRY_ResetValues() {
    MODEL_Hooks().reset_telemetry();
    SOUND_SetFrequency(3951, Transmitter.volume * 10u);
    SOUND_Start(100, nullptr);
}
