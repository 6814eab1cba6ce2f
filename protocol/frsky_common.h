// What the three FrSky modules on the CC2500 share: the identifier
// generator, the register set-up's common tail, and the channel word of the
// D8 and V8 packets.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/cc2500.h"

// The generator fed with the serial number and the fixed id, one more round.
uint32_t FRSKY_TxId();

struct CcReg {
    uint8_t reg;
    uint8_t value;
};
// Writes `front` in order, then the registers every FrSky set-up ends with;
// MDMCFG2 (0x1B) takes `mdmcfg2`.
void FRSKY_WriteSetUp(std::span<const CcReg> front, uint8_t mdmcfg2 = 0x43);

// The D8 and V8 channel word: Channels x 600 / 10000 + 2250 (kept to 12 bits'
// worth), 2250 for a channel the model does not have.
uint16_t FRSKY_D8Word(int ch, int num_channels);
