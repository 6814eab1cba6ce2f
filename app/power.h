// Battery watch and backlight dimmer: two watchdogs of the 100 ms work.
#pragma once

#include <cstdint>

#include "core/music.h"

// Bit 0 set: the battery is critical (the settings were saved, the flash is
// write-protected). Bit 1: the low-battery alarm is on.
uint8_t BATTERY_Check();
// Forgets the alarm states (a fresh start).
void BATTERY_Init();
// 1 when the save at the critical voltage wrote (or had nothing to write)
// both the model and the settings; 0 when either failed. Power-off after a
// critical battery does not write again, so this is its result.
int BATTERY_CriticalSaved();

void AUTODIMMER_Init();
// Every 100 ms: dims the backlight after `timer` ms without a key.
void AUTODIMMER_Update();
// A key press (or the video receiver): restores the backlight.
void AUTODIMMER_Check();

// What the battery watch and the dimmer reach outside themselves. The
// firmware's own unless a test listens in.
struct PowerActions {
    unsigned (*read_voltage)();  // mV
    void (*play)(Music music);
    void (*end_range_test)();
    int (*save_model)();  // 1 saved or nothing to save, 0 failed
    int (*save_tx)();
    void (*flash_write_enable)(unsigned on);
    void (*show_low_batt_dialog)();
    void (*backlight)(unsigned level);
};
void POWER_SetActions(const PowerActions* actions);  // nullptr: the firmware's
