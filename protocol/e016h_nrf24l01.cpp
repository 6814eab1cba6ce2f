// E016H quadcopters: XN297 at 1 Mbit/s, 10-byte packets with the XN297 CRC,
// the sticks as 10-bit values. Five bind packets to "ZSF01" on channel 80,
// then data at the transmitter's own address over four channels.
#include <span>

#include "core/rand.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 10;
constexpr int MAX_CHANNELS = 8;
constexpr uint8_t BIND_CHANNEL = 80;
constexpr uint8_t bind_address[5] = {'Z', 'S', 'F', '0', '1'};

// Both arrays are filled by init_txid and announced in the bind packets, so they must not change
// once binding has begun.
uint8_t rx_tx_addr[5];
uint8_t hopping_frequency[4];

void init_txid() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    rx_tx_addr[0] = 0xA5;
    rx_tx_addr[1] = 0x00;
    PROTO_IdBytesMsbFirst(s >> 8, std::span<uint8_t>(&rx_tx_addr[2], 3));
    // Steps the state so the channels come from a different value than the address. With s =
    // 0x12345678 the prefixes 0x12, 0x1234, 0x123456 and 0x12345678 give channels 18, 20, 6 and
    // 56. Results stay within 0..79, below the bind channel, and duplicates are not removed.
    rand32_r(&s, 0);
    // The whole shifted value, not just its low byte, goes into the modulo.
    for (int i = 0; i < 4; i++) hopping_frequency[i] = static_cast<uint8_t>((s >> (24 - 8 * i)) % 80);
}

void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    XN297_SetTXAddr(bind_address, 5);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
    // Writing ones to the three interrupt flags clears them.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_SetTxRxMode(MODE_TX);
}

// High byte first. A value up to 1023 leaves the top six bits of p[0] clear, and build puts its
// flags there.
void put10(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void build(uint8_t* p, bool bind) {
    if (bind) {
        // Skips the fixed first address byte, 0xA5; only bytes 1 to 4 are sent.
        for (int i = 0; i < 4; i++) p[i] = rx_tx_addr[1 + i];
        for (int i = 0; i < 4; i++) p[4 + i] = hopping_frequency[i];
        p[8] = 0x23;
    } else {
        const auto a = static_cast<uint16_t>(NRF24TOY_Scale(1, 1023, 0));
        const auto e = static_cast<uint16_t>(NRF24TOY_Scale(2, 1023, 0));
        const auto t = static_cast<uint16_t>(NRF24TOY_Scale(3, 0, 1023));
        const auto r = static_cast<uint16_t>(NRF24TOY_Scale(4, 1023, 0));
        // The flip switch counts only while channel 1 or 2 is well off centre: 512 on both blocks
        // it, 200 on either lets it through.
        const bool flip_allowed = a < 0x100 || a > 0x300 || e < 0x100 || e > 0x300;
        // A stick gesture rather than a switch: channels 1 and 2 both above 767 while 3 and 4 are
        // at most 256.
        const bool calibrate = a > 0x2FF && e > 0x2FF && t <= 0x100 && r <= 0x100;
        p[0] = 0x00;
        put10(&p[1], a);
        put10(&p[3], e);
        put10(&p[5], t);
        put10(&p[7], r);
        // Flags are ORed in after put10, which would otherwise overwrite them.
        if (NRF24TOY_On(8)) p[1] |= 0x20;
        if (flip_allowed && NRF24TOY_On(5)) p[1] |= 0x04;
        if (calibrate) p[1] |= 0x80;
        if (NRF24TOY_On(6)) p[3] |= 0x10;
        if (NRF24TOY_On(7)) p[3] |= 0x04;
        p[7] |= 0x08;
    }
    // Covers the nine bytes before it in both packet kinds, so it must come last.
    p[9] = PROTO_Sum8(std::span<const uint8_t>(p, 9));
}

// Data goes to the transmitter's own address; until this runs, chip_setup's bind address is in
// force.
void bind_done() { XN297_SetTXAddr(rx_tx_addr, 5); }

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = 5,
    .bind_msec = 16,
    .first_delay = 500,
    .period = 4080,
    .chip_setup = chip_setup,
    .build = build,
    .bind_done = bind_done,
    .shape = NRF24_XN297_TOY.With(Nrf24BindEnd::AfterLast),
    .bind_channel = NRF24_BIND_KEEPS_CHANNEL,
    .tune_first = true,
    .max_channels = MAX_CHANNELS,
};

// The flag is ignored, as every start binds. The identifier is made first because the bind packets
// carry it.
void initialize(bool) {
    init_txid();
    NRF24TOY_Start(desc, true);
    NRF24TOY_SetHops(hopping_frequency);
}
}  // namespace

constexpr ProtoDesc E016H_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t E016H_Cmds(ProtoCommand cmd) { return PROTO_Command(E016H_Desc, cmd); }
