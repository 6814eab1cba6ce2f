#include "protocol/frsky_common.h"

#include "protocol/channel_scale.h"
#include "protocol/txid.h"

namespace {
constexpr CcReg shared_tail[] = {
    {0x19, 0x16}, {0x1A, 0x6C}, {0x1B, 0x43}, {0x1C, 0x40}, {0x1D, 0x91}, {0x21, 0x56},
    {0x22, 0x10}, {0x23, 0xA9}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59},
    {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B}, {0x03, 0x07}, {0x09, 0x00},
};
constexpr uint8_t MDMCFG2 = 0x1B;
constexpr int32_t D8_CENTRE = 2250;
constexpr int32_t D8_DELTA = 600;
}  // namespace

uint32_t FRSKY_TxId() { return PROTO_TxIdState(TXID_SEED_ALT, TXID_SERIAL | TXID_FIXED_ID_ALWAYS, 1); }

void FRSKY_WriteSetUp(std::span<const CcReg> front, uint8_t mdmcfg2) {
    for (const CcReg& r : front) CC2500_WriteReg(r.reg, r.value);
    for (const CcReg& r : shared_tail) CC2500_WriteReg(r.reg, r.reg == MDMCFG2 ? mdmcfg2 : r.value);
}

uint16_t FRSKY_D8Word(int ch, int num_channels) {
    if (ch >= num_channels) return D8_CENTRE;
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(Channels[ch], D8_CENTRE, D8_DELTA, 0, 0x0FFF));
}
