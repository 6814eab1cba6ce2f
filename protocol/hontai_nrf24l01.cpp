// HonTai quadcopters and two relatives on the nRF24L01: 20 bind packets to a
// fixed address carry the five-byte identifier, then 12-byte data packets go
// to an address built from it, hopping over three fixed channels. "Hontai"
// and "FQ777-951" use the XN297 air format, "JJRCX1" plain packets; every
// packet closes with a CRC-16/X-25 of its own.
#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/crc_reflected.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 11;
constexpr uint8_t BIND_LEN = 10;
constexpr uint8_t DATA_LEN = 12;
constexpr uint16_t BIND_PACKETS = 20;
constexpr uint16_t PACKET_PERIOD = 150;
constexpr uint8_t BIND_CHANNEL = 0;

enum Format : uint8_t { HONTAI, JJRCX1, FQ777_951, FORMAT_COUNT };

const char* const hontai_opts[] = {"Format", "Hontai", "JJRCX1", "FQ777-951", nullptr, nullptr};

constexpr uint8_t bind_addr[5] = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};
// One row per nibble of txid[3] and txid[4]; with 16 entries in each row, a four-bit index cannot
// run past the end.
constexpr uint8_t addr_vals[4][16] = {
    {0x24, 0x26, 0x2A, 0x2C, 0x32, 0x34, 0x36, 0x4A, 0x4C, 0x4E, 0x54, 0x56, 0x5A, 0x64, 0x66, 0x6A},
    {0x92, 0x94, 0x96, 0x9A, 0xA4, 0xA6, 0xAC, 0xB2, 0xB4, 0xB6, 0xCA, 0xCC, 0xD2, 0xD4, 0xD6, 0xDA},
    {0x93, 0x95, 0x99, 0x9B, 0xA5, 0xA9, 0xAB, 0xAD, 0xB3, 0xB5, 0xC9, 0xCB, 0xCD, 0xD3, 0xD5, 0xD9},
    {0x25, 0x29, 0x2B, 0x2D, 0x33, 0x35, 0x49, 0x4B, 0x4D, 0x59, 0x5B, 0x65, 0x69, 0x6B, 0x6D, 0x6E},
};

bool on(int ch) { return NRF24TOY_On(ch); }
uint8_t bit(int ch, uint8_t b) { return on(ch) ? b : 0; }

// The switch bits of each format over the common stick bytes.
void flags_hontai(uint8_t* p) {
    p[0] = 0x0B;
    p[3] |= bit(7, 0x01);
    p[4] |= static_cast<uint8_t>(bit(10, 0x80) | bit(9, 0x40));
    p[5] |= static_cast<uint8_t>(bit(11, 0x80) | bit(6, 0x40));
    p[6] |= bit(8, 0x80);
}
void flags_jjrcx1(uint8_t* p) {
    p[0] = bit(5, 0x02);
    p[3] |= bit(7, 0x01);
    p[4] |= 0x80;
    p[5] |= static_cast<uint8_t>(bit(11, 0x80) | bit(6, 0x40));
    p[6] |= bit(8, 0x80);
    // Assigns rather than ORs, so the second copy of channel 4 that build put into p[8] is dropped
    // in this format.
    p[8] = static_cast<uint8_t>(0xC0 | bit(10, 0x02) | bit(9, 0x01));
}
void flags_fq777_951(uint8_t* p) {
    p[0] = static_cast<uint8_t>(bit(7, 0x01) | bit(8, 0x02));
    p[3] |= bit(6, 0x01);
    p[4] |= 0xC0;
    // The mask strips the 0xC0 just set, leaving the stick value. The bit goes on when p[4] holds
    // 62 or 63 and p[5] holds 0 to 2, which means channels 1 and 2 are both close to their lower
    // ends, since p[4] runs backwards from 63 to 1.
    if ((p[4] & 0x3F) > 61 && (p[5] & 0x3F) <= 2) p[5] |= 0x80;
    p[6] |= bit(9, 0x40);
}

struct FormatRow {
    uint8_t txid_prefix[3];
    uint8_t rf_channels[3];
    bool xn297;  // else plain nRF24L01 packets
    void (*flags)(uint8_t* p);
};
constexpr std::array<FormatRow, FORMAT_COUNT> formats = {{
    {{0x4C, 0x4B, 0x3A}, {5, 25, 40}, true, flags_hontai},
    {{0x4B, 0x59, 0x3A}, {10, 30, 45}, false, flags_jjrcx1},
    {{0x4C, 0x4B, 0x3A}, {5, 25, 40}, true, flags_fq777_951},
}};

// Chosen by initialize before anything else runs; the address, identifier, tuning and packet code
// all read the format through it.
const FormatRow* row = &formats[HONTAI];
uint8_t txid[5];
uint8_t rf_chan;

// a + (v + 10000 + r) * (b - a) / 20000 with the receivers' rounding term r
// (20000 / d, or 10000 / d for a range starting below 0), as 8 bits.
uint8_t scale_channel(int ch, int8_t a, int8_t b) {
    const int32_t d = b - a;
    const int32_t v = PROTO_Clamp(NRF24TOY_Channel(ch), -CHAN_MAX_VALUE, CHAN_MAX_VALUE);
    int32_t r = d > 0 ? 20000 / d : 0;
    if (a < 0) r = d ? 10000 / d : 0;
    return static_cast<uint8_t>(a + (v + 10000 + r) * d / 20000);
}

// Serves both the bind address during chip set-up and the data address from ht_init2, so both take
// the path that matches the packet format.
void set_tx_addr(const uint8_t* addr) {
    if (row->xn297)
        XN297_SetTXAddr(addr, 5);
    else
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
}

void initialize_txid() {
    const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    // The prefix belongs to the format and only the last two bytes come from the transmitter's ID.
    // Two IDs with equal low 16 bits therefore get the same identifier and the same data address.
    std::memcpy(txid, row->txid_prefix, 3);
    txid[3] = static_cast<uint8_t>(s >> 8);
    txid[4] = static_cast<uint8_t>(s);
}

void ht_init() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},
        {NRF24L01_01_EN_AA, 0x00},
    };
    NRF24TOY_ChipSetup({.tx_addr = bind_addr, .set_addr = set_tx_addr, .regs = regs});
    // On the nRF24L01 this command toggles access to DYNPD and FEATURE, so it has to come before
    // the writes to them below. The XN297 branch sends it a second time to close them again; the
    // plain branch leaves them open.
    NRF24L01_Activate(0x73);
    if (row->xn297) {
        NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
        NRF24L01_Activate(0x73);
    } else {
        NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0xFF);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    }
}

// The data address: one table byte per identifier nibble, then 0x24.
void ht_init2() {
    // The low nibble of each byte is used before the high one. For txid[3] = 0x5A and txid[4] =
    // 0x3C the indexes are 10, 5, 12 and 3, which gives 54 A6 CD 2D 24.
    const uint8_t addr[5] = {addr_vals[0][txid[3] & 0x0F], addr_vals[1][txid[3] >> 4],
                             addr_vals[2][txid[4] & 0x0F], addr_vals[3][txid[4] >> 4], 0x24};
    set_tx_addr(addr);
}

// CRC-16/X-25 over all but the last two bytes, low byte first.
void put_crc(uint8_t* p, uint8_t len) {
    const uint16_t crc = crc16_x25(p, len - 2u);
    p[len - 2] = static_cast<uint8_t>(crc);
    p[len - 1] = static_cast<uint8_t>(crc >> 8);
}

void build(uint8_t* p, bool bind) {
    if (bind) {
        std::memset(p, 0, BIND_LEN);
        std::memcpy(p, txid, 5);
        put_crc(p, BIND_LEN);
        return;
    }
    std::memset(p, 0, DATA_LEN);
    // Doubling 0..127 keeps bit 0 clear for the switch that the flags functions OR in. Bytes 4 to
    // 6 stay within 1..63 for the same reason, leaving their top two bits free.
    p[3] = static_cast<uint8_t>(scale_channel(3, 0, 127) << 1);
    p[4] = scale_channel(1, 63, 1);
    p[5] = scale_channel(2, 1, 63);
    p[6] = scale_channel(4, 63, 1);
    p[7] = scale_channel(1, -16, 16);
    p[8] = scale_channel(4, -16, 16);
    p[9] = scale_channel(2, -16, 16);
    // Has to follow the stick bytes, because it ORs bits into them, and precede the CRC, which
    // covers those bits.
    row->flags(p);
    put_crc(p, DATA_LEN);
}

uint8_t tune(bool bind) {
    if (bind) return BIND_CHANNEL;
    const uint8_t ch = row->rf_channels[rf_chan];
    // Binding returns before this step, so data starts at the first table entry and then cycles,
    // for example 5, 25, 40, 5.
    rf_chan = static_cast<uint8_t>((rf_chan + 1) % 3);
    return ch;
}

// "JJRCX1" enters transmit mode where the XN297 formats configure the XN297.
void prepare_plain() { NRF24L01_SetTxRxMode(MODE_TX); }

constexpr Nrf24ToyDesc base_desc = {
    .packet_len = DATA_LEN,
    .bind_packets = BIND_PACKETS,
    .start_counter = BIND_PACKETS,
    .bind_msec = BIND_PACKETS * PACKET_PERIOD / 1000u,
    .first_delay = 500,
    .step_delay = PACKET_PERIOD,
    .retry_delay = PACKET_PERIOD,
    .period = PACKET_PERIOD,
    .chip_setup = ht_init,
    .build = build,
    .bind_done = ht_init2,
    .shape = NRF24_XN297_TOY.With(Nrf24Start::Silent),
    .bind_packet_len = BIND_LEN,
    .max_channels = MAX_CHANNELS,
    .tune = tune,
};
// Copies base_desc so that timing and callbacks stay common to both descriptors; only framing,
// configure and prepare differ.
constexpr Nrf24ToyDesc plain_desc = [] {
    Nrf24ToyDesc d = base_desc;
    d.shape.framing = Nrf24Framing::Plain;
    d.shape.configure = -1;
    d.prepare = prepare_plain;
    return d;
}();

void initialize(bool) {
    // The row comes first, as initialize_txid takes its prefix from it and the descriptor choice
    // below depends on it. The bind argument is ignored: each start binds.
    row = &formats[PROTO_ListOption(0, FORMAT_COUNT)];
    rf_chan = 0;
    initialize_txid();
    NRF24TOY_Start(row->xn297 ? base_desc : plain_desc, true);
}
}  // namespace

constexpr ProtoDesc HonTai_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = hontai_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t HonTai_Cmds(ProtoCommand cmd) { return PROTO_Command(HonTai_Desc, cmd); }
