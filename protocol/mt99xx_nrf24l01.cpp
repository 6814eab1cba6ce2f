/*
 * Sends 9-byte bind and data packets in the XN297 air format through shared nRF24 code, which
 * receives the chip setup, packet building, tuning and after-bind steps in a descriptor. Each
 * start picks a format row and then derives the identifier, checksum offset and channel offset.
 * That order matters, because the other functions read the row and these values from file-level
 * state. The hop position is shared too: tuning advances it, and some formats send a byte looked
 * up with it.
 */
#include "protocol/mt99xx_nrf24l01.h"

#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 9;
constexpr uint8_t PACKET_SIZE = 9;
constexpr uint16_t BIND_PACKETS = 20;

enum Format : uint8_t { MT9916, H7, YZ_I6S, LS114, FY805, FORMAT_COUNT };

const char* const mt99xx_opts[] = {
    "Format", "MT9916", "H7", "YZ i6S", "LS114", "FY805", nullptr, nullptr,
};

// Sixteen entries, to match the & 0x0F on rf_chan where it is the index. With the largest channel
// offset, 7, data reaches channel 79.
constexpr uint8_t data_freq[16] = {2, 72, 12, 62, 22, 52, 32, 42, 42, 32, 52, 22, 62, 12, 72, 2};
constexpr uint8_t h7_mys_byte[16] = {1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23, 0, 16};
constexpr uint8_t ls_mys_byte[24] = {5, 21, 37, 6, 22, 38, 7, 23, 39, 0, 16, 32,
                                     1, 17, 33, 2, 18, 34, 3, 19, 35, 4, 20, 36};

struct FormatRow {
    uint16_t period;
    uint8_t bind_bytes[3];
    uint8_t bitrate;
    bool whitening;
    uint8_t fixed_channel;  // 0: the table, stepped by table_step
    uint8_t table_step;
    // Wider than the 16-bit identifier, so that -1 stays apart from every real one.
    int32_t fixed_txid;  // -1: from the fixed id or the model
};
// The rows follow the Format enum and the names in mt99xx_opts.
constexpr std::array<FormatRow, FORMAT_COUNT> formats = {{
    {2625, {0x14, 0x03, 0x25}, NRF24L01_BR_1M, true, 0, 1, -1},         // MT9916
    {2625, {0x14, 0x03, 0x25}, NRF24L01_BR_1M, true, 0, 1, -1},         // H7
    {3125, {0x15, 0x05, 0x06}, NRF24L01_BR_250K, false, 0, 2, 0x5300},  // YZ i6S
    {2625, {0x14, 0x05, 0x11}, NRF24L01_BR_1M, true, 45, 1, -1},        // LS114
    {2460, {0x15, 0x12, 0x17}, NRF24L01_BR_1M, true, 75, 1, 0x810F},    // FY805
}};

uint8_t format = MT9916;
const FormatRow* row = &formats[MT9916];
uint8_t txid[2];
uint8_t checksum_offset, channel_offset;
uint8_t rf_chan;  // goes on across starts
uint8_t ls_counter, packet_count, yz_seq_num;
uint8_t rx_tx_addr[5];

void initialize_txid() {
    if (row->fixed_txid >= 0) {
        txid[0] = static_cast<uint8_t>(row->fixed_txid >> 8);
        txid[1] = static_cast<uint8_t>(row->fixed_txid);
    } else {
        const uint32_t c = PROTO_FixedIdCrc();
        txid[0] = static_cast<uint8_t>(c >> 8);
        txid[1] = static_cast<uint8_t>(c);
    }
    // For YZ i6S, 0x53 + 0x00 is 0x53, and 5 + 3 = 8 gives a channel offset of 0. The sum wraps at
    // 256 and the channel offset stays within 0 to 7.
    checksum_offset = static_cast<uint8_t>((format == LS114 ? 0xCC : 0) + txid[0] + txid[1]);
    channel_offset = static_cast<uint8_t>(((checksum_offset >> 4) + (checksum_offset & 0x0F)) % 8);
}

void chip_setup() {
    NRF24L01_Initialize();
    if (!row->whitening) XN297_SetScrambledMode(0);
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_FlushTx();
    // Refilled on every setup, since bind_done writes the identifier over the first bytes and
    // binding needs the plain 0xCC address again.
    std::memset(rx_tx_addr, 0xCC, sizeof rx_tx_addr);
    XN297_SetTXAddr(rx_tx_addr, 5);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetBitrate(row->bitrate);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
    NRF24L01_Activate(0x73);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
    XN297_Configure(0x0E);
}

uint8_t bit(int ch, uint8_t b) { return NRF24TOY_On(ch) ? b : 0; }
// a + (b - a)(v + 10000) / 20000, v first limited to +-100 % so a stick
// beyond it stays at its end instead of wrapping round the byte.
uint8_t scale(int ch, int a, int b) { return static_cast<uint8_t>(NRF24TOY_Scale(ch, a, b)); }

// Bytes 4 to 6 equal the first three address bytes that bind_done sets, so a change to one layout
// needs the same change in the other.
void build_bind(uint8_t* p) {
    p[0] = 0x20;
    std::memcpy(&p[1], row->bind_bytes, 3);
    if (format == LS114) {
        p[4] = 0xCC;
        p[5] = txid[0];
        p[6] = txid[1];
    } else {
        p[4] = txid[0];
        p[5] = txid[1];
        p[6] = 0;
    }
    p[7] = checksum_offset;
    p[8] = 0xAA;
}

void build_yz(uint8_t* p) {
    static constexpr uint8_t seq[3] = {0xA0, 0x20, 0x60};
    // A channel at +50 % gives 75 in byte 0; the swapped ends here and in byte 3 turn it into 25.
    p[0] = scale(3, 0, 100);
    p[1] = scale(4, 100, 0);
    p[2] = scale(2, 0, 100);
    p[3] = scale(1, 100, 0);
    p[4] = seq[yz_seq_num];
    // Byte 4 keeps each seq value for 24 packets, so the cycle takes 72 packets, 225 ms at 3125
    // microseconds.
    if (++packet_count >= 24) {
        packet_count = 0;
        yz_seq_num = static_cast<uint8_t>((yz_seq_num + 1) % 3);
    }
    p[5] = static_cast<uint8_t>((NRF24TOY_On(8) ? 0x12 : 0x02) | bit(6, 0x80) | bit(9, 0x04) | bit(7, 0x20));
    p[6] = bit(5, 0x80);
    p[7] = PROTO_Sum8(std::span<const uint8_t>(p, 7));
    p[8] = 0xFF;
}

void build_data(uint8_t* p) {
    if (format == YZ_I6S) {
        build_yz(p);
        return;
    }
    p[0] = scale(3, 225, 0);
    p[1] = scale(4, 0, 225);
    p[2] = scale(1, 225, 0);
    p[3] = scale(2, 0, 225);
    p[4] = p[5] = 0x20;
    p[6] = bit(6, 0x80);
    p[7] = h7_mys_byte[rf_chan & 0x0F];
    switch (format) {
        case H7: p[6] |= 0x01; break;
        case MT9916: p[6] |= static_cast<uint8_t>((NRF24TOY_On(7) ? 0x62 : 0x42) | bit(8, 0x10)); break;
        case LS114:
            p[6] |= static_cast<uint8_t>((NRF24TOY_On(9) ? 0x12 : 0x02) | bit(5, 0x01) | bit(7, 0x20) |
                                         bit(8, 0x40));
            // Has a counter of its own, as this table has 24 entries and rf_chan only 16
            // positions.
            p[7] = ls_mys_byte[ls_counter];
            ls_counter = static_cast<uint8_t>(ls_counter >= 23 ? 0 : ls_counter + 1);
            break;
        case FY805:
            // Assigned, not joined, so the 0x80 that channel 6 set above is dropped; this format
            // carries it in byte 7.
            p[6] = 0x20;
            p[7] = static_cast<uint8_t>((NRF24TOY_On(6) ? 0x81 : 0x01) | bit(9, 0x10));
            // Data sums start from 0, while this format's bind packets carry 0x81 + 0x0F = 0x90.
            // initialize_txid sets the value again at the next start.
            checksum_offset = 0;
            break;
        default: break;
    }
    p[8] = PROTO_Sum8(std::span<const uint8_t>(p, 8), checksum_offset);
}

void build(uint8_t* p, bool bind) {
    if (bind)
        build_bind(p);
    else
        build_data(p);
}

uint8_t tune(bool bind) {
    uint8_t ch = row->fixed_channel;
    // Binding uses the table as it stands and data adds the offset: position 3 with offset 5 gives
    // 62 + 5 = 67.
    if (!ch) ch = static_cast<uint8_t>(data_freq[rf_chan & 0x0F] + (bind ? 0 : channel_offset));
    rf_chan = static_cast<uint8_t>(rf_chan + row->table_step);
    // With a step of 2, position 14 goes to 16 and wraps to 0. An odd position left by an earlier
    // start ends at 17 and wraps to 0 as well, after which only even entries are used.
    if (rf_chan > 15) rf_chan = 0;
    return ch;
}

// Data packets go to an address built from the identifier.
void bind_done() {
    if (format == LS114) {
        rx_tx_addr[1] = txid[0];
        rx_tx_addr[2] = txid[1];
    } else {
        rx_tx_addr[0] = txid[0];
        rx_tx_addr[1] = txid[1];
        rx_tx_addr[2] = 0;
    }
    XN297_SetTXAddr(rx_tx_addr, 5);
}

constexpr Nrf24ToyDesc base_desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = BIND_PACKETS,
    .start_counter = BIND_PACKETS,
    .first_delay = 500,
    .step_delay = 2625,
    .retry_delay = 2625,
    .period = 2625,
    .chip_setup = chip_setup,
    .build = build,
    .bind_done = bind_done,
    .shape = NRF24_XN297_TOY.Unconfigured().With(Nrf24Start::Silent).With(Nrf24PowerRule::EachDataPacket),
    .max_channels = MAX_CHANNELS,
    .tune = tune,
};
Nrf24ToyDesc desc = base_desc;

void initialize(bool) {
    format = static_cast<uint8_t>(PROTO_ListOption(0, FORMAT_COUNT));
    row = &formats[format];
    // Copied afresh from base_desc, so nothing set for an earlier format remains.
    desc = base_desc.WithPeriod(row->period);
    // A period of 2625 gives 2625 * 20 / 1000 = 52 ms, the fraction cut off.
    desc.bind_msec = row->period * uint32_t{BIND_PACKETS} / 1000;
    ls_counter = packet_count = yz_seq_num = 0;
    initialize_txid();
    // The caller's bind flag is not used: the shared code is given true on every start.
    NRF24TOY_Start(desc, true);
}
}  // namespace

constexpr ProtoDesc MT99XX_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = mt99xx_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t MT99XX_Cmds(ProtoCommand cmd) { return PROTO_Command(MT99XX_Desc, cmd); }
