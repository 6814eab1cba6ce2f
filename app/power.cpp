/*
 * Watches the battery voltage and dims the backlight when no key is pressed. EventLoop calls
 * BATTERY_Check and AUTODIMMER_Update on its low-priority passes, and BATTERY_Check again at
 * power-off to choose which save result counts. Hardware, saving and page calls go through the
 * actions table; thresholds and dim levels are read from Transmitter at each call, so changed
 * settings apply from the next check.
 */
#include "app/power.h"

#include "config/model_config.h"
#include "config/tx_settings.h"
#include "core/records.h"
#include "hal/clock.h"
#include "hal/peripherals.h"
#include "hal/power.h"
#include "pages/pages.h"

namespace {

constexpr uint8_t BATT_CRITICAL = 0x01;
constexpr uint8_t BATT_ALARM = 0x02;
// Gap in mV that keeps a voltage hovering near a threshold from toggling a state. With batt_alarm
// at 3500 the alarm starts at 3499 and clears at 3701, not at 3501.
constexpr unsigned HYSTERESIS_MV = 200;

uint8_t warned;
uint32_t next_battery_warning;
int critical_saved = 1;

uint32_t last_time;
uint8_t auto_dimmer_state;  // 0 normal, 1 dimmed

constexpr PowerActions firmware_actions = {
    PWR_ReadVoltage,
    MUSIC_Play,
    PAGE_Test,
    CONFIG_SaveModelIfNeeded,
    CONFIG_SaveTxIfNeeded,
    SPI_FlashBlockWriteEnable,
    PAGE_ShowLowBattDialog,
    BACKLIGHT_Brightness,
};
const PowerActions* actions = &firmware_actions;

// Dimming makes sense only with a timer and a dim level below the normal one.
bool dimmer_on() {
    return Transmitter.auto_dimmer.timer != 0 &&
           Transmitter.brightness > Transmitter.auto_dimmer.backlight_dim_value;
}

}  // namespace

// The pointer itself is kept, so a replacement table must outlive its use.
void POWER_SetActions(const PowerActions* a) { actions = a ? a : &firmware_actions; }

void BATTERY_Init() {
    warned = 0;
    critical_saved = 1;
    next_battery_warning = 0;
}

uint8_t BATTERY_Check() {
    const uint16_t v = static_cast<uint16_t>(actions->read_voltage());
    const uint32_t now = CLOCK_getms();
    const unsigned alarm = Transmitter.batt_alarm;
    const unsigned critical = Transmitter.batt_critical;

    if (v < alarm && !(warned & BATT_ALARM)) {
        warned |= BATT_ALARM;
        next_battery_warning = now;  // the first tune at once
    } else if (v > alarm + HYSTERESIS_MV) {
        warned &= static_cast<uint8_t>(~BATT_ALARM);
    }
    if ((warned & BATT_ALARM) && CLOCK_Reached(now, next_battery_warning)) {
        actions->play(MUSIC_BATT_ALARM);
        // The interval is in seconds: 30 sets the next tune 30000 ms ahead.
        next_battery_warning = now + Transmitter.batt_warning_interval * 1000u;
    }

    if (v < critical && !(warned & BATT_CRITICAL)) {
        // Save while it is still possible, then keep the flash from being
        // written at a voltage where writes may fail.
        actions->end_range_test();
        const int model = actions->save_model();
        const int tx = actions->save_tx();  // tried even when the model failed
        // Stays until the next critical save or BATTERY_Init, so power-off can report it later.
        critical_saved = model && tx;
        actions->flash_write_enable(0);
        warned |= BATT_CRITICAL;
        actions->show_low_batt_dialog();
    } else if (v > critical + HYSTERESIS_MV) {
        warned &= static_cast<uint8_t>(~BATT_CRITICAL);
        actions->flash_write_enable(1);
    }
    return warned;
}

int BATTERY_CriticalSaved() { return critical_saved; }

void AUTODIMMER_Init() {
    last_time = CLOCK_getms();
    auto_dimmer_state = 0;
}

void AUTODIMMER_Check() {
    last_time = CLOCK_getms();
    if (dimmer_on() && auto_dimmer_state) {
        actions->backlight(Transmitter.brightness);
        auto_dimmer_state = 0;
    }
}

void AUTODIMMER_Update() {
    const uint32_t now = CLOCK_getms();
    // Unsigned subtraction stays right across a wrap of the counter: 0x10 - 0xFFFFFFF0 gives 32
    // ms.
    if (!dimmer_on() || auto_dimmer_state || now - last_time < Transmitter.auto_dimmer.timer) return;
    last_time = now;
    actions->backlight(Transmitter.auto_dimmer.backlight_dim_value);
    auto_dimmer_state = 1;
}
