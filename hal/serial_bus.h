// The radio modules' serial bus and their chip selects.
// Part of the hardware layer: the firmware owns this header, each platform
// (emulator/host, emulator/headless) implements it.
#pragma once

#include <cstdint>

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
