// Start-up of the other devices, backlight, vibration motor, video receiver,
// USB, PPM and PWM output: what the firmware switches but does not read.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

#include <cstdint>

void UART_Initialize();
void Initialize_ButtonMatrix();
void SPIFlash_Init();
void SPI_FlashBlockWriteEnable(unsigned on);
void SPITouch_Init();
void SPITouch_Calibrate(int32_t xscale, int32_t yscale, int32_t xoff, int32_t yoff);
int SPITouch_IRQ();
uint32_t SPITouch_GetCoords();
uint32_t ReadFlashID();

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

void PPM_Enable(unsigned low_time, volatile uint16_t* pulses, uint8_t num_pulses, uint8_t polarity);
void PPMin_TIM_Init();
void PPMin_Start();
void PPMin_Stop();
void PWM_Initialize();
void PWM_Stop();
void SPI_AVRProgramInit();
