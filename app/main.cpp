/*
 * Brings the hardware up, loads the settings and the model, then serves work as the clock raises
 * bits in priority_ready. firmware_main sleeps between passes and calls EventLoop when a bit is
 * set. EventLoop handles the power switch and keys on each pass, but the pages, alarms, video and
 * screen only when the LOW_PRIORITY bit is up. The mixer runs apart from that loop, through
 * medium_priority_cb. Power-off saves changed data before PWR_Shutdown ends the run.
 */
#include "app/main.h"

#include "app/hooks.h"
#include "app/power.h"
#include "app/usb_mode.h"
#include "config/display_config.h"
#include "config/language.h"
#include "config/model_config.h"
#include "config/tx_settings.h"
#include "core/buttons.h"
#include "core/music.h"
#include "core/records.h"
#include "core/usb_wait.h"
#include "gui/gui.h"
#include "gui/lcd.h"
#include "hal/clock.h"
#include "hal/filesystem.h"
#include "hal/inputs.h"
#include "hal/peripherals.h"
#include "hal/power.h"
#include "hal/serial_bus.h"
#include "hal/sound.h"
#include "model/datalog.h"
#include "model/mixer.h"
#include "model/sources.h"
#include "model/telemetry.h"
#include "model/timer.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

namespace {
uint8_t video_enable;
// 254 lies outside the 1 to 7 that VIDEO_Update accepts, so the first valid reading counts as a
// change and is applied.
uint8_t video_standard_in_use = 254;
}  // namespace

void MAIN_Init() {
    video_enable = 0;
    video_standard_in_use = 254;
    priority_ready.store(0);
}

void Init() {
    APP_BindHooks();
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    SPIFlash_Init();
    LCD_Init();
    _lcd_init();  // the fonts, on the display the platform brought up
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
}

int MAIN_SaveBeforePowerOff() {
    PAGE_Test();  // ends a range test so the model's own power is saved
    // Both saves run before their results are combined; a single && expression would skip the
    // settings when the model save failed.
    const int model = CONFIG_SaveModelIfNeeded();
    const int tx = CONFIG_SaveTxIfNeeded();
    return model && tx;
}

void medium_priority_cb() { MIXER_CalcChannels(); }

void TOUCH_Handler() {}

void VIDEO_Update() {
    const uint8_t on = MIXER_SourceAsBoolean(Model.videosrc) ? 1 : 0;
    if (on != video_enable) {
        VIDEO_Enable(on);
        video_enable = on;
        if (on) {
            VIDEO_SetChannel(Model.videoch);
            VIDEO_Contrast(Model.videocontrast);
            VIDEO_Brightness(Model.videobrightness);
        }
    }
    if (!video_enable) return;
    const uint8_t s = VIDEO_GetStandard();
    // A detected standard of 3 is sent once and then ignored while it repeats; 0 or 8 is dropped.
    if (s >= 1 && s <= 7 && s != video_standard_in_use) {
        video_standard_in_use = s;
        VIDEO_SetStandard(s);
    }
    // While video is on, each pass restarts the dimmer's idle time as a key press would.
    AUTODIMMER_Check();
}

void EventLoop() {
    CLOCK_ResetWatchdog();
    // Clears just this bit, atomically, so a LOW_PRIORITY bit raised meanwhile is kept.
    priority_ready.fetch_and(static_cast<uint8_t>(~(1u << MEDIUM_PRIORITY)));

    if (PWR_CheckPowerSwitch()) {
        // In the critical-battery state the battery watch has already saved
        // and write-protected the flash: its save is the one that counts.
        const int saved = (BATTERY_Check() & 0x01) ? BATTERY_CriticalSaved() : MAIN_SaveBeforePowerOff();
        if (Transmitter.music_shutdown) {
            MUSIC_Play(MUSIC_SHUTDOWN);
            const uint32_t start = CLOCK_getms();
            while (!CLOCK_Reached(CLOCK_getms(), start + 700)) CLOCK_WaitForTick();
        }
        // A lost change is not a clean shutdown: the status says so.
        PWR_Shutdown(saved ? 0 : 1);
    }
    BUTTON_Handler();
    TOUCH_Handler();
    INPUT_CheckChanges();

    if (!(priority_ready.load() & (1u << LOW_PRIORITY))) return;
    // Cleared before the work, so a tick that arrives during the pass leads to another pass
    // instead of being lost.
    priority_ready.fetch_and(static_cast<uint8_t>(~(1u << LOW_PRIORITY)));
    PAGE_Event();
    PROTOCOL_CheckDialogs();
    TIMER_Update();
    TELEMETRY_Alarm();
    BATTERY_Check();
    AUTODIMMER_Update();
    DATALOG_Update();
    VIDEO_Update();
    GUI_RefreshScreen();
}

void firmware_main() {
    MAIN_Init();
    Init();
    if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    LCD_Clear(0);
    // USB_Connect never returns, so the loads below run only with the file system mounted.
    if ((ScanButtons() & BUT_ENTER_MASK) || !FS_Mount()) {
        LCD_DrawUSBLogo(66, 26);
        USB_Connect();
    }
    // The settings come first because the language, brightness and contrast below are read from
    // Transmitter; the font needs CONFIG_ReadDisplay in the same way.
    CONFIG_LoadTx();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.brightness);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(Display.labels[DEFAULT_FONT_INDEX].font);
    LCD_SetFontColor(Display.labels[DEFAULT_FONT_INDEX].font_color);
    MUSIC_Play(MUSIC_STARTUP);
    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();

    // Drops bits left from start-up, so the wait below ends on a tick armed here.
    priority_ready.store(0);
    CLOCK_SetMsecCallback(LOW_PRIORITY, LOW_PRIORITY_MSEC);
    CLOCK_SetMsecCallback(MEDIUM_PRIORITY, MEDIUM_PRIORITY_MSEC);
    // The first 100 ms tick: by then the mixer has settled the channels.
    while (!(priority_ready.load() & (1u << LOW_PRIORITY))) CLOCK_WaitForTick();

    PROTOCOL_InitModules();
    GUI_DrawScreen();
    for (;;) {
        if (priority_ready.load()) EventLoop();
        PWR_Sleep();
    }
}
