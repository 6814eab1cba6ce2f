// The hardware layer: every function through which the firmware reaches the
// transmitter's hardware. The emulator implements them (emulator/common for the
// parts both platforms share, emulator/host for the window, emulator/headless
// for the scripted runner and the tests).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

// ---- clock and the millisecond interrupt ---------------------------------
enum {
    MEDIUM_PRIORITY = 0,  // 5 ms: mixer, then bit 0 of priority_ready
    LOW_PRIORITY = 1,     // 100 ms: bit 1 of priority_ready
    TIMER_ENABLE = 2,     // the protocol timer
};
enum {
    MEDIUM_PRIORITY_MSEC = 5,
    LOW_PRIORITY_MSEC = 100,
};
// Bit 0: the mixer has just recomputed the channels (every 5 ms).
// Bit 1: the 100 ms work is due. Set by the clock tick, cleared by the loop.
extern std::atomic<uint8_t> priority_ready;

void CLOCK_Init();
uint32_t CLOCK_getms();
void CLOCK_SetMsecCallback(int index, uint32_t msec);
void CLOCK_ClearMsecCallback(int index);
void CLOCK_StartTimer(unsigned delay, uint16_t (*cb)());
void CLOCK_StopTimer();
void CLOCK_StartWatchdog();
void CLOCK_ResetWatchdog();
// True once `deadline` has been reached: a signed difference, so the 32-bit
// wrap of the millisecond clock neither freezes nor floods a time-out.
constexpr bool CLOCK_Reached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}
void _usleep(uint32_t usec);

// ---- power ------------------------------------------------------------------
void PWR_Init();
int PWR_CheckPowerSwitch();
// Ends the program; `status` 1 tells the caller that settings were lost.
[[noreturn]] void PWR_Shutdown(int status = 0);
void PWR_Sleep();
unsigned PWR_ReadVoltage();
void PWR_JumpToProgrammer();

// ---- start-up stubs ------------------------------------------------------
void UART_Initialize();
void Initialize_ButtonMatrix();
void SPIFlash_Init();
void SPI_FlashBlockWriteEnable(unsigned on);
void SPITouch_Init();
void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoff, int32_t yoff);
int SPITouch_IRQ();
uint32_t SPITouch_GetCoords();
uint32_t ReadFlashID();

// ---- buttons and inputs -------------------------------------------------------
uint32_t ScanButtons();
constexpr uint32_t BUT_ENTER_MASK = 0x10000;  // button 17 in the ScanButtons mask
void CHAN_Init();
int32_t CHAN_ReadInput(int channel);
int32_t CHAN_ReadRawInput(int channel);

// ---- backlight, vibration, video, usb -------------------------------------
void BACKLIGHT_Init();
void BACKLIGHT_Brightness(unsigned level);
void LCD_Contrast(unsigned contrast);
void VIBRATINGMOTOR_Init();
void VIBRATINGMOTOR_Start();
void VIBRATINGMOTOR_Stop();
void VIDEO_Enable(int on);
void VIDEO_SetChannel(int ch);
void VIDEO_Contrast(int8_t contrast);
void VIDEO_Brightness(int8_t brightness);
void VIDEO_SetStandard(uint8_t standard);
uint8_t VIDEO_GetStandard();
void USB_Enable(unsigned type, unsigned use_interrupt);
void USB_Disable();
void HID_Enable();
void HID_Disable();
void HID_Write(const int8_t* packet, uint8_t size);

// ---- sound (the buzzer) ----------------------------------------------------
void SOUND_Init();
void SOUND_SetFrequency(unsigned frequency, unsigned volume);
void SOUND_Start(unsigned msec, uint16_t (*next_note_cb)());
void SOUND_StartWithoutVibrating(unsigned msec, uint16_t (*next_note_cb)());
void SOUND_Stop();

// ---- PPM and PWM ----------------------------------------------------------
void PPM_Enable(unsigned low_time, volatile uint16_t* pulses, uint8_t num_pulses, uint8_t polarity);
void PPMin_TIM_Init();
void PPMin_Start();
void PPMin_Stop();
void PWM_Initialize();
void PWM_Stop();
void SPI_AVRProgramInit();

// ---- the radio modules' serial bus ------------------------------------------
void SPI_ProtoInit();
uint8_t PROTOSPI_xfer(uint8_t byte);
uint8_t PROTOSPI_read3wire();
// Chip select of module 0..3 (CYRF6936, A7105, CC2500, NRF24L01): lowered
// before and raised after each register access. The bus log uses it to group
// the bytes of one transaction.
void PROTOSPI_Select(int module, int selected);
int CYRF_Reset();
int A7105_Reset();
int CC2500_Reset();
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low);
int SPI_ProtoGetPinConfig(int module, int state);
int MCU_SerialNumber(uint8_t* var, int len);

// ---- file system ----------------------------------------------------------
int FS_Mount();
int FS_OpenDir(const char* path);
int FS_ReadDir(char* name);  // name: at least 13 bytes
void FS_CloseDir();
void fempty(FILE* fh);
// Opens a settings file for reading, only when it is a regular file: a FIFO
// or a device in its place would block start-up or never end. Null on
// failure with errno set: ENOENT when there is no such file, FS_NOT_REGULAR
// when something else stands in its place.
FILE* FS_OpenRead(const char* path);
inline constexpr int FS_NOT_REGULAR = 0x10000;  // beyond every host errno
// Forces what was written to `fh` (already flushed) onto the medium. 1 on success.
int FS_SyncFile(FILE* fh);
// Forces the directory entries of `dir` ("" for the current one) onto the
// medium, so that a rename done in it survives a power cut. 1 on success.
int FS_SyncDir(const char* dir);

// Waits until the next tick of the millisecond clock has run (used by the
// foreground's busy-waits so they neither spin a core nor stop virtual time).
void CLOCK_WaitForTick();
