// What the three FrSky modules on the CC2500 share: the identifier
// generator, the register set-up's common tail, and the channel word of the
// D8 and V8 packets.
#pragma once

#include <cstdint>
#include <span>

#include "protocol/cc2500.h"
#include "protocol/frsky_telemetry.h"
#include "protocol/proto_desc.h"

// The generator fed with the serial number and the fixed id, one more round.
uint32_t FRSKY_TxId();

// Writes `front` in order, then the registers every FrSky set-up ends with;
// MDMCFG2 (0x1B) takes `mdmcfg2`.
void FRSKY_WriteSetUp(std::span<const CcReg> front, uint8_t mdmcfg2 = 0x43);

// The frequency trim of D8 and V8: options "Freq-Fine" and "Freq-Coarse" as
// last written to FSCTRL0 and FREQ0 (coarse + an offset of the protocol's).
struct FrskyTuning {
    uint8_t fine = 0;
    uint8_t coarse = 0;
    uint8_t freq0_offset = 0;
    uint8_t freq0() const { return static_cast<uint8_t>(coarse + freq0_offset); }
};
// Copies the two options, as 8-bit values, into `t`.
void FRSKY_TakeTuning(FrskyTuning& t, int fine_opt, int coarse_opt);
// When either option differs from `t`: copies them and writes both registers.
void FRSKY_FollowTuning(FrskyTuning& t, int fine_opt, int coarse_opt);

// Sends a packet whose byte 0 is its length after that byte.
void FRSKY_Send(const uint8_t* packet);
// A D8 or V8 bind packet: idle, channel 0, send.
void FRSKY_SendBind(const uint8_t* packet);

// Starts the binding indication (no deadline) and answers state 0, or
// answers `data_state`.
uint8_t FRSKY_FirstState(bool bind, uint8_t data_state);

// The D8 and V8 channel word: Channels x 600 / 10000 + 2250 (kept to 12 bits'
// worth), 2250 for a channel the model does not have.
uint16_t FRSKY_D8Word(int ch, int num_channels);

// The two status bytes the CC2500 appends to a received packet: LQI from the
// low 7 bits of `lqi_status`, the link RSSI from the signed `rssi_status`.
void FRSKY_SetLinkValues(uint8_t rssi_status, uint8_t lqi_status);

// The command handler of the two-way modules: the user's telemetry reset
// clears `sensors` (ground level, capacity, minimum cell); the rest is `d`'s.
intptr_t FRSKY_Command(const ProtoDesc& d, FrskyTelemetry& sensors, ProtoCommand cmd);
