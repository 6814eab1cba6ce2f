// Peripherals this build has no hardware for: each answers as the transmitter
// would with nothing attached.
#include "hal/peripherals.h"

#include <cstring>

#include "core/rand.h"
#include "core/records.h"
#include "hal/power.h"
#include "hal/serial_bus.h"

void PWR_Init() {}
unsigned PWR_ReadVoltage() { return 10600; }
void PWR_JumpToProgrammer() {}

void UART_Initialize() {}
void Initialize_ButtonMatrix() {}
void SPIFlash_Init() {}
void SPI_FlashBlockWriteEnable(unsigned) {}
uint32_t ReadFlashID() { return 0; }

// The touch panel (SPITouch_*) is the window's mouse: emulator/common/keymap.cpp.

void BACKLIGHT_Init() {}
void BACKLIGHT_Brightness(unsigned) {}
void LCD_Contrast(unsigned) {}
void VIBRATINGMOTOR_Init() {}
void VIBRATINGMOTOR_Start() {}
void VIBRATINGMOTOR_Stop() {}
void VIDEO_Enable(int) {}
void VIDEO_SetChannel(int) {}
void VIDEO_Contrast(int8_t) {}
void VIDEO_Brightness(int8_t) {}
void VIDEO_SetStandard(uint8_t) {}
uint8_t VIDEO_GetStandard() { return 254; }
void USB_Enable(unsigned, unsigned) {}
void USB_Disable() {}
void HID_Enable() {}
void HID_Disable() {}
void HID_Write(const int8_t*, uint8_t) {}

void PPM_Enable(unsigned, volatile uint16_t*, uint8_t, uint8_t) {}
void PPMin_TIM_Init() {}
void PPMin_Start() {}
void PPMin_Stop() {}
void PWM_Initialize() {}
void PWM_Stop() {}
void SPI_AVRProgramInit() {}

void SPI_ProtoInit() {}
int CYRF_Reset() { return 1; }
int A7105_Reset() { return 1; }
int CC2500_Reset() { return 1; }
int SPI_ConfigSwitch(unsigned, unsigned) { return 1; }
int SPI_ProtoGetPinConfig(int, int) { return 0; }

// Writes at most 12 bytes to `var` and returns how many. A nonzero txid determines the bytes
// completely, so the same id gives the same serial number each time; with txid 0 the fixed bytes
// are used.
int MCU_SerialNumber(uint8_t* var, int len) {
    constexpr uint8_t fixed[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // Both sources hold just 12 bytes: `fixed` in full, and `out` after its first four.
    if (len > 12) len = 12;
    // A negative length would become a huge size_t in memcpy.
    if (len < 0) len = 0;
    if (Transmitter.txid) {
        // Changing this seed would change the serial number of every nonzero txid.
        uint32_t s = 0x4D3AB5D0;
        // Mixes the id into the generator state, low byte first: 0x12345678 goes in as 0x78, 0x56,
        // 0x34, 0x12.
        for (int i = 0; i < 4; i++) rand32_r(&s, static_cast<uint8_t>(Transmitter.txid >> (8 * i)));
        uint8_t out[16];
        for (int i = 0; i < 4; i++) {
            const uint32_t v = rand32_r(&s, 0);
            // Shifting fixes the byte order whatever the host's own is.
            for (int b = 0; b < 4; b++) out[i * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        // Skips the first generated word, leaving the 12 bytes of the other three.
        memcpy(var, out + 4, len);
    } else {
        memcpy(var, fixed, len);
    }
    return len;
}
