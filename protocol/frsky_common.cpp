/*
 * Writes the common register set, keeps the frequency trim in step with the model's options, sends
 * length-prefixed packets and converts channel and link readings to protocol units. The functions
 * keep no state of their own: the trim and the sensor record belong to the caller.
 * FRSKY_TakeTuning only copies the options, while FRSKY_FollowTuning also writes the registers.
 */
#include "protocol/frsky_common.h"

#include "model/telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/txid.h"

namespace {
constexpr CcReg shared_tail[] = {
    {0x19, 0x16}, {0x1A, 0x6C}, {0x1B, 0x43}, {0x1C, 0x40}, {0x1D, 0x91}, {0x21, 0x56},
    {0x22, 0x10}, {0x23, 0xA9}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59},
    {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B}, {0x03, 0x07}, {0x09, 0x00},
};
constexpr int32_t D8_CENTRE = 2250;
constexpr int32_t D8_DELTA = 600;
}  // namespace

uint32_t FRSKY_TxId() { return PROTO_TxIdState(TXID_SEED_ALT, TXID_SERIAL | TXID_FIXED_ID_ALWAYS, 1); }

void FRSKY_WriteSetUp(std::span<const CcReg> front, uint8_t mdmcfg2) {
    CC2500_WriteRegs(front);
    // The table's own value for MDMCFG2 is never written; its entry only fixes where in the order
    // the argument goes.
    for (const CcReg& r : shared_tail) CC2500_WriteReg(r.reg, r.reg == CC2500_1B_MDMCFG2 ? mdmcfg2 : r.value);
}

void FRSKY_TakeTuning(FrskyTuning& t, int fine_opt, int coarse_opt) {
    t.fine = static_cast<uint8_t>(Model.protocol_opts[fine_opt]);
    t.coarse = static_cast<uint8_t>(Model.protocol_opts[coarse_opt]);
}

void FRSKY_FollowTuning(FrskyTuning& t, int fine_opt, int coarse_opt) {
    const FrskyTuning before = t;
    FRSKY_TakeTuning(t, fine_opt, coarse_opt);
    // With an unchanged trim the chip gets no register writes.
    if (t.fine == before.fine && t.coarse == before.coarse) return;
    CC2500_WriteReg(CC2500_0C_FSCTRL0, t.fine);
    CC2500_WriteReg(CC2500_0F_FREQ0, t.freq0());
}

void FRSKY_Send(const uint8_t* packet) { CC2500_WriteData(packet, static_cast<uint8_t>(packet[0] + 1)); }

void FRSKY_SendBind(const uint8_t* packet) {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    FRSKY_Send(packet);
}

void FRSKY_SetLinkValues(uint8_t rssi_status, uint8_t lqi_status) {
    FRSKY_SetValue(TELEM_FRSKY_LQI, lqi_status & 0x7F);
    // The status byte counts half decibels as a signed number: 0xC8 is -56, halved to -28, less 70
    // gives -98.
    FRSKY_SetValue(TELEM_FRSKY_LRSSI, static_cast<int8_t>(rssi_status) / 2 - 70);
}

uint8_t FRSKY_FirstState(bool bind, uint8_t data_state) {
    if (!bind) return data_state;
    PROTOCOL_SetBindState(0xFFFFFFFF);
    return 0;
}

uint16_t FRSKY_D8Word(int ch, int num_channels) {
    if (ch >= num_channels) return D8_CENTRE;
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(Channels[ch], D8_CENTRE, D8_DELTA, 0, 0x0FFF));
}

intptr_t FRSKY_Command(const ProtoDesc& d, FrskyTelemetry& sensors, ProtoCommand cmd) {
    if (cmd != CMD_RESET_TELEMETRY) return PROTO_Command(d, cmd);
    FRSKY_ResetTelemetry(sensors);
    return 0;
}
