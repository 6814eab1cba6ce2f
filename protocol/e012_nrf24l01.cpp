// E012 and E015 quadcopters: HS6200 at 1 Mbit/s, every packet written twice.
// Both announce a five-byte address on a fixed bind address in four bind
// packets, switch over in a silent call and send data to it. E012 hops over
// four channels with 15-byte packets; E015 stays on channel 45 with 10-byte
// packets and turns channel 5 into arm and disarm events.
#include <span>

#include "core/rand.h"
#include "protocol/bitpack.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 10;

// What sets the two apart besides their packets.
struct Format {
    uint8_t bind_address[5];
    bool hops;        // E012: four channels; E015: its one channel, set up once
    uint8_t channel;  // E012: bind channel; E015: bind and data channel
};
constexpr Format e012 = {{0x55, 0x42, 0x9C, 0x8F, 0xC9}, true, 60};
constexpr Format e015 = {{0x62, 0x54, 0x79, 0x38, 0x53}, false, 45};

const Format* format = &e012;
uint8_t tx_addr[5];
uint8_t rf_chans[4];
// E015: the flag byte toggles bit 6 on every arm and bit 7 on every disarm.
ProtoArming arming = {0x40, 0x80, 0, false, false};

void initialize_txid() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    PROTO_IdBytesLsbFirst(s, std::span<uint8_t>(tx_addr, 4));
    tx_addr[4] = static_cast<uint8_t>(rand32_r(&s, 0));
    if (!format->hops) return;
    rand32_r(&s, 0);
    for (int i = 0; i < 4; i++)
        rf_chans[i] = static_cast<uint8_t>(static_cast<uint8_t>(s >> (8 * i)) % 50 + 16);
}

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_03_SETUP_AW, 0x03},
        {NRF24L01_04_SETUP_RETR, 0x00},
    };
    NRF24TOY_ChipSetup({
        .tx_addr = format->bind_address,
        .set_addr = [](const uint8_t* addr) { HS6200_SetTXAddr(addr, 5); },
        .regs = regs,
    });
    if (!format->hops) NRF24L01_WriteReg(NRF24L01_05_RF_CH, format->channel);
    NRF24TOY_SetFeature(0x01);
}

constexpr Nrf24ChannelBit e012_flags[] = {{10, 0x04}, {9, 0x10}, {6, 0x40}};
constexpr Nrf24ChannelBit e015_flags[] = {{7, 0x80}, {6, 0x04}, {9, 0x10}, {10, 0x08}};

void build_e012(uint8_t* p, bool bind) {
    p[0] = tx_addr[1];
    if (bind) {
        p[1] = 0xAA;
        for (int i = 0; i < 4; i++) p[2 + i] = rf_chans[i];
        for (int i = 0; i < 5; i++) p[6 + i] = tx_addr[i];
    } else {
        p[1] = static_cast<uint8_t>(0x01 | NRF24TOY_Bits(e012_flags));
        p[2] = static_cast<uint8_t>(NRF24TOY_Scale(1, 200, 0));
        p[3] = static_cast<uint8_t>(NRF24TOY_Scale(2, 0, 200));
        p[4] = static_cast<uint8_t>(NRF24TOY_Scale(4, 200, 0));
        p[5] = static_cast<uint8_t>(NRF24TOY_Scale(3, 0, 200));
        p[6] = 0xAA;
        p[7] = 0x02;
        p[8] = p[9] = p[10] = 0;
    }
    p[11] = p[12] = 0;
    p[13] = 0x56;
    p[14] = tx_addr[2];
}

void build_e015(uint8_t* p, bool bind) {
    if (bind) {
        p[0] = 0x18;
        p[1] = 0x04;
        p[2] = 0x06;
        for (int i = 0; i < 5; i++) p[3 + i] = tx_addr[i];
        p[8] = PROTO_Sum8(std::span<const uint8_t>(&p[3], 5));
        return;
    }
    arming.Update(NRF24TOY_Channel(5));
    p[0] = static_cast<uint8_t>(NRF24TOY_Scale(3, 0, 225));
    p[1] = static_cast<uint8_t>(NRF24TOY_Scale(4, 225, 0));
    p[2] = static_cast<uint8_t>(NRF24TOY_Scale(1, 0, 225));
    p[3] = static_cast<uint8_t>(NRF24TOY_Scale(2, 225, 0));
    p[4] = p[5] = 0x20;
    p[6] = arming.flags;
    p[7] = static_cast<uint8_t>(0x02 | NRF24TOY_Bits(e015_flags));
    p[8] = 0;
    p[9] = PROTO_Sum8(std::span<const uint8_t>(p, 9));
}

void bind_done() { HS6200_SetTXAddr(tx_addr, 5); }

// Fields both share; the packets and channels are each one's own.
constexpr Nrf24ToyDesc common = {
    .packet_len = 15,
    .bind_packets = 4,
    .bind_msec = 18,
    .first_delay = 500,
    .period = 4525,
    .chip_setup = chip_setup,
    .build = build_e012,
    .bind_done = bind_done,
    .shape = NRF24_XN297_TOY.With(Nrf24Framing::Hs6200),
    .writes = 2,
    .bind_channel = e012.channel,
    .max_channels = MAX_CHANNELS,
};
constexpr Nrf24ToyDesc e012_desc = common;
constexpr Nrf24ToyDesc e015_desc = [] {
    Nrf24ToyDesc d = common;
    d.packet_len = 10;
    d.bind_packet_len = 9;
    d.period = 4500;
    d.build = build_e015;
    d.bind_channel = NRF24_BIND_KEEPS_CHANNEL;
    return d;
}();

void start(const Format& f, const Nrf24ToyDesc& d) {
    format = &f;
    initialize_txid();
    NRF24TOY_Start(d, true);
    if (f.hops) NRF24TOY_SetHops(rf_chans);
    arming.Reset(0);
    arming.previous = NRF24TOY_On(5);
}
void start_e012(bool) { start(e012, e012_desc); }
void start_e015(bool) { start(e015, e015_desc); }
}  // namespace

constexpr ProtoDesc E012_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = start_e012,
};
constexpr ProtoDesc E015_Desc = [] {
    ProtoDesc d = E012_Desc;
    d.start = start_e015;
    return d;
}();

intptr_t E012_Cmds(ProtoCommand cmd) { return PROTO_Command(E012_Desc, cmd); }
intptr_t E015_Cmds(ProtoCommand cmd) { return PROTO_Command(E015_Desc, cmd); }
