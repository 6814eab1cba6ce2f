// The power switch, sleep, the battery voltage and the end of the program.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

void PWR_Init();
int PWR_CheckPowerSwitch();
// Ends the program; `status` 1 tells the caller that settings were lost.
[[noreturn]] void PWR_Shutdown(int status = 0);
void PWR_Sleep();
unsigned PWR_ReadVoltage();
void PWR_JumpToProgrammer();
