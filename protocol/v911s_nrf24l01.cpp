// V911S helicopters: XN297 at 250 kbit/s, 16-byte packets with the XN297 CRC.
// Binding (on request) announces the address and eight channels on "KNBND"
// and channel 35; data then hops over the eight in one of four orders picked
// at start, each packet naming the channel index it went out on.
#include <span>

#include "core/rand.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 16;
constexpr int MAX_CHANNELS = 5;
constexpr uint8_t NUM_HOPS = 8;
constexpr uint8_t BIND_CHANNEL = 35;
constexpr uint8_t bind_address[5] = {'K', 'N', 'B', 'N', 'D'};

uint8_t rx_tx_addr[5];
uint8_t hopping_frequency[NUM_HOPS];
uint8_t rf_ch_num;  // hop order 0..3

// Channel index of hop step h in the chosen order.
uint8_t hop_index(uint8_t h) {
    uint8_t c = h;
    if (rf_ch_num & 1) c = (h & 1) ? static_cast<uint8_t>(h >> 1) : static_cast<uint8_t>((h + 8) >> 1);
    if (rf_ch_num & 2) c = static_cast<uint8_t>(7 - c);
    return c;
}

void initialize_txid() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    PROTO_IdBytesLsbFirst(s, std::span<uint8_t>(rx_tx_addr, 4));
    rx_tx_addr[4] = static_cast<uint8_t>(rand32_r(&s, 0));
    const uint8_t k = rx_tx_addr[3] % 5;
    for (int i = 0; i < NUM_HOPS; i++) hopping_frequency[i] = static_cast<uint8_t>(5 * i + k + 16);
    if (k == 0) hopping_frequency[0] = 17;
    // The order may differ between starts with the same identifier.
    rf_ch_num = static_cast<uint8_t>(rand32() & 3);
}

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
    };
    NRF24TOY_ChipSetup(
        {.tx_addr = bind_address, .channel = BIND_CHANNEL, .regs = regs, .bitrate = NRF24L01_BR_250K});
}

void build(uint8_t* p, bool bind) {
    if (bind) {
        p[0] = 'B';
        p[1] = 'N';
        p[2] = 'D';
        for (int i = 0; i < 5; i++) p[3 + i] = rx_tx_addr[i];
        for (int i = 0; i < NUM_HOPS; i++) p[8 + i] = hopping_frequency[i];
        return;
    }
    // The hop step of this packet: the skeleton moves on after building it.
    const uint8_t c = hop_index(static_cast<uint8_t>(NRF24TOY_State().hop_step));
    const auto t = static_cast<uint16_t>(NRF24TOY_Scale(3, 0, 2047));
    const auto a = static_cast<uint16_t>(NRF24TOY_Scale(1, 2047, 0));
    const auto e = static_cast<uint16_t>(NRF24TOY_Scale(2, 0, 2047));
    const auto r = static_cast<uint16_t>(NRF24TOY_Scale(4, 2047, 0));
    p[0] = static_cast<uint8_t>((rf_ch_num << 3) | c);
    p[1] = 0x04;
    p[2] = NRF24TOY_On(5) ? 1 : 0;
    p[3] = p[4] = p[5] = p[6] = 0;
    p[7] = static_cast<uint8_t>(t);
    p[8] = static_cast<uint8_t>(((t >> 8) & 0x07) | ((a & 0x1F) << 3));
    p[9] = static_cast<uint8_t>((a >> 5) & 0x3F);
    p[10] = static_cast<uint8_t>(e);
    p[11] = static_cast<uint8_t>(((e >> 8) & 0x07) | ((r & 0x1F) << 3));
    p[12] = static_cast<uint8_t>((r >> 5) & 0x3F);
    p[13] = p[14] = p[15] = 0;
}

void bind_done() { XN297_SetTXAddr(rx_tx_addr, 5); }

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = 20,
    .bind_msec = 22,
    .first_delay = 500,
    .period = 100,
    .chip_setup = chip_setup,
    .build = build,
    .bind_done = bind_done,
    .shape = NRF24_XN297_TOY,
    .bind_channel = NRF24_BIND_KEEPS_CHANNEL,
    .max_channels = MAX_CHANNELS,
};

void initialize(bool bind) {
    initialize_txid();
    NRF24TOY_Start(desc, bind);
    if (!bind) XN297_SetTXAddr(rx_tx_addr, 5);
    uint8_t order[NUM_HOPS];
    for (uint8_t h = 0; h < NUM_HOPS; h++) order[h] = hopping_frequency[hop_index(h)];
    NRF24TOY_SetHops(order);
}
}  // namespace

constexpr ProtoDesc V911S_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t V911S_Cmds(ProtoCommand cmd) { return PROTO_Command(V911S_Desc, cmd); }
