// DM002 quadcopters: XN297 at 1 Mbit/s, 12-byte packets with the XN297 CRC.
// Twenty bind packets on a fixed address and channel, then one of three fixed
// identity sets (picked by the fixed ID) and its four channels.
#include <array>

#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 12;
constexpr int MAX_CHANNELS = 10;
constexpr uint8_t BIND_CHANNEL = 39;
constexpr uint8_t bind_address[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};

// The receivers know exactly these three.
struct IdentitySet {
    uint8_t address[5];
    uint8_t channels[4];
};
constexpr IdentitySet identity_sets[3] = {
    {{0x47, 0x93, 0x00, 0x00, 0xD5}, {52, 57, 67, 72}},
    {{0xAC, 0xA1, 0x00, 0x00, 0xD5}, {53, 57, 59, 61}},
    {{0x92, 0x45, 0x01, 0x00, 0xD5}, {50, 55, 65, 70}},
};

constexpr Nrf24ChannelBit flag_bits[] = {{6, 0x01}, {5, 0x02}, {7, 0x40}, {8, 0x80}, {9, 0x20}, {10, 0x10}};

const IdentitySet* identity;
uint8_t packet_count;

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
    };
    NRF24TOY_ChipSetup({.tx_addr = bind_address, .regs = regs});
}

void build(uint8_t* p, bool bind) {
    p[5] = 0x00;
    p[6] = p[7] = p[8] = 0x7F;
    p[9] = p[10] = 0x00;
    if (bind) {
        p[0] = 0xAA;
        for (int i = 0; i < 4; i++) p[1 + i] = identity->address[i];
    } else {
        p[0] = 0x55;
        p[1] = static_cast<uint8_t>(NRF24TOY_Scale(3, 0, 200));
        p[2] = static_cast<uint8_t>(NRF24TOY_Scale(4, 167, 87));
        p[3] = static_cast<uint8_t>(NRF24TOY_Scale(1, 167, 87));
        p[4] = static_cast<uint8_t>(NRF24TOY_Scale(2, 167, 87));
        p[9] = static_cast<uint8_t>(0x08 | NRF24TOY_Bits(flag_bits));
        // The counter runs 0, then 2, 4 ... 14, 0, 2 ...; the channel moves on
        // with every packet (the hop list, one packet per channel).
        if (packet_count & 3) packet_count++;
        packet_count &= 0x0F;
        p[10] = packet_count++;
    }
    p[11] = PROTO_Sum8(std::span<const uint8_t>(p, 11));
}

void bind_done() { XN297_SetTXAddr(identity->address, 5); }

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = 20,
    .first_delay = 500,
    .period = 6100,
    .chip_setup = chip_setup,
    .build = build,
    .bind_done = bind_done,
    .shape = NRF24_XN297_TOY,
    .bind_channel = BIND_CHANNEL,
    .max_channels = MAX_CHANNELS,
};

void initialize(bool) {
    identity = &identity_sets[PROTO_FixedIdRow(3)];
    packet_count = 0;
    NRF24TOY_Start(desc, true);
    NRF24TOY_SetHops(identity->channels);
}
}  // namespace

constexpr ProtoDesc DM002_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t DM002_Cmds(ProtoCommand cmd) { return PROTO_Command(DM002_Desc, cmd); }
