// GD00X fixed-wing models: XN297 at 250 kbit/s, 15-byte packets with the
// XN297 CRC, one fixed address. Nineteen packets marked as bind packets on
// channel 2, then the marker changes and four channels from the identifier.
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 15;
constexpr int MAX_CHANNELS = 5;
constexpr uint8_t BIND_CHANNEL = 2;
constexpr uint8_t address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

// Not the radio address, which is the fixed one above: these are the identifier bytes that build
// puts into packet bytes 1-4.
uint8_t rx_tx_addr[4];
uint8_t hopping_frequency[4];

void initialize_txid() {
    const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    rx_tx_addr[0] = static_cast<uint8_t>(s);
    rx_tx_addr[1] = static_cast<uint8_t>(s >> 8);
    rx_tx_addr[2] = 0x12;
    rx_tx_addr[3] = 0x13;
    // f lies between 76 and 79 and the hops step down by two: low bits of 3 give 79, 77, 75 and
    // 73. The lowest possible channel is 70.
    const uint8_t f = static_cast<uint8_t>((rx_tx_addr[0] & 3) + 76);
    for (int i = 0; i < 4; i++) hopping_frequency[i] = static_cast<uint8_t>(f - 2 * i);
}

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
    };
    // The bind channel is tuned here because the descriptor's NRF24_BIND_KEEPS_CHANNEL leaves the
    // channel alone while binding.
    NRF24TOY_ChipSetup(
        {.tx_addr = address, .channel = BIND_CHANNEL, .regs = regs, .bitrate = NRF24L01_BR_250K});
}

// Low byte first: 1500 (0x05DC) is stored as 0xDC, 0x05.
void put16(uint8_t* p, int32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void build(uint8_t* p, bool bind) {
    p[0] = bind ? 0xAA : 0x55;
    for (int i = 0; i < 4; i++) p[1 + i] = rx_tx_addr[i];
    // Channel 1 is sent twice with opposite directions: when bytes 5-6 hold 2000, bytes 9-10 hold
    // 1000, and the centre gives 1500 in both.
    put16(&p[5], NRF24TOY_Scale(1, 2000, 1000));
    put16(&p[7], NRF24TOY_Scale(3, 1000, 2000));
    put16(&p[9], NRF24TOY_Scale(1, 1000, 2000));
    p[11] = NRF24TOY_On(5) ? 0x0C : 0x08;
    p[12] = p[13] = p[14] = 0;
}

// The call that counts the last bind packet down already sends data.
constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = 19,
    .bind_msec = 2,
    .first_delay = 500,
    .period = 100,
    .chip_setup = chip_setup,
    .build = build,
    .shape = NRF24_XN297_TOY.With(Nrf24BindEnd::DataCall),
    .bind_channel = NRF24_BIND_KEEPS_CHANNEL,
    .max_channels = MAX_CHANNELS,
};

// The argument is ignored and true passed on, since every start binds. The identifier comes first,
// because build copies it and the hops derive from it.
void initialize(bool) {
    initialize_txid();
    NRF24TOY_Start(desc, true);
    NRF24TOY_SetHops(hopping_frequency);
}
}  // namespace

constexpr ProtoDesc GD00X_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t GD00X_Cmds(ProtoCommand cmd) { return PROTO_Command(GD00X_Desc, cmd); }
