// The chip set-up the nRF24L01 toy protocols share. They differ in the
// address, a first channel, which registers they write and the bit rate; the
// order of the steps is the same.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/nrf24l01.h"

// A register and the value written to it.
struct Nrf24RegWrite {
    uint8_t reg;
    uint8_t value;
};

// In this order: reset, transmit mode, the transmit address, the XN297
// receive address, the first channel, both FIFOs flushed, the register
// writes, the bit rate, the model's power and the feature registers.
struct Nrf24ToySetup {
    const uint8_t* tx_addr = nullptr;                 // 5 bytes (null: none)
    void (*set_addr)(const uint8_t* addr) = nullptr;  // null: as XN297 address
    const uint8_t* rx_addr = nullptr;                 // XN297, 5 bytes (null: none)
    int16_t channel = -1;                             // RF_CH (-1: not written)
    std::span<const Nrf24RegWrite> regs = {};
    uint8_t bitrate = NRF24L01_BR_1M;
    int16_t feature = -1;  // NRF24TOY_SetFeature(feature) (-1: not written)
};
void NRF24TOY_ChipSetup(const Nrf24ToySetup& s);

// The feature registers unlocked (ACTIVATE 0x73), no dynamic payloads,
// FEATURE set to `feature`, and locked again.
void NRF24TOY_SetFeature(uint8_t feature);
