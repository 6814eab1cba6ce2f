// The MJXq family of quadcopters on the nRF24L01: seven receiver formats that
// differ only in data (identifier source, address, channels, radio, and where
// the switch channels go), so each is a row of the tables below. Every start
// sends 20 bind packets, then the data packets, two per hop channel.
#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/mjxq_packet.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 12;
constexpr uint16_t BIND_PACKETS = 20;
constexpr uint16_t PERIOD = 150;
// 20 packets at 150 microseconds each take 3 ms.
constexpr uint32_t BIND_MSEC = 3;

// ---- the packet's switch flags, by format ----------------------------------

// One bit from a switch channel (1-based; 0 = none): above 0, or below 0.
struct SwitchBit {
    uint8_t channel = 0;
    bool negative = false;
    uint8_t bit = 0;
};
constexpr SwitchBit pos(uint8_t ch, uint8_t bit) { return {ch, false, bit}; }
constexpr SwitchBit neg(uint8_t ch, uint8_t bit) { return {ch, true, bit}; }

// What a format puts in bytes 10, 11 and 14. For byte 14 MJXQ_BuildPacket joins b14_base and b14,
// then removes the b14_clear bits, then adds b14_after. Empty SwitchBit entries add nothing.
struct FlagRow {
    uint8_t b10_base;  // byte 10, bind and data
    std::array<SwitchBit, 3> b10;
    uint8_t b10_data_base;  // byte 10, data only
    SwitchBit b10_data;
    SwitchBit b11;
    uint8_t b14_base;  // byte 14, data only
    std::array<SwitchBit, 4> b14;
    // Lets H26WH and Phoenix share WLH08_B14: their 0x24 takes out the base bit 0x04 and channel
    // 5's 0x20.
    uint8_t b14_clear;    // then these bits cleared
    SwitchBit b14_after;  // and this one set
    bool pan_tilt;        // byte 10 carries the camera bits
};

constexpr std::array<SwitchBit, 3> WLH08_B10 = {pos(10, 0x02), pos(9, 0x01), {}};
constexpr std::array<SwitchBit, 4> WLH08_B14 = {pos(6, 0x01), pos(7, 0x08), pos(8, 0x10), neg(5, 0x20)};

// Indexed by MjxqFormat, as format_rows is, so the rows must keep the enum's order.
constexpr FlagRow flag_rows[MJXQ_FORMAT_COUNT] = {
    // WLH08
    {0x00, WLH08_B10, 0x00, {}, {}, 0x04, WLH08_B14, 0x00, {}, false},
    // X600
    {0x00,
     {neg(5, 0x02), {}, {}},
     0x00,
     {},
     pos(10, 0x01),
     0x02,
     {pos(6, 0x04), pos(11, 0x10), pos(9, 0x20), {}},
     0x00,
     {},
     false},
    // X800
    {0x10,
     {neg(5, 0x02), pos(11, 0x01), {}},
     0x00,
     {},
     {},
     0x02,
     {pos(6, 0x04), pos(7, 0x08), pos(8, 0x10), {}},
     0x00,
     {},
     false},
    // H26D
    {0x00, WLH08_B10, 0x00, {}, {}, 0x04, WLH08_B14, 0x00, {}, true},
    // H26WH
    {0x00, WLH08_B10, 0x40, {}, {}, 0x04, WLH08_B14, 0x24, pos(5, 0x02), true},
    // E010
    {0x00, WLH08_B10, 0x00, {}, {}, 0x04, WLH08_B14, 0x00, {}, false},
    // Phoenix: byte 10 gets 0x20, and 0xA0 with channel 5 on
    {0x00, WLH08_B10, 0x20, pos(5, 0x80), {}, 0x04, WLH08_B14, 0x24, {}, false},
};

// A channel at exactly 0 sets nothing in either polarity, and neither does one beyond the n in
// use, which reads as 0.
uint8_t bit_of(const SwitchBit& s, int n) {
    if (s.channel == 0) return 0;
    const int32_t v = PROTO_ChannelOrZero(s.channel - 1, n);
    return (s.negative ? v < 0 : v > 0) ? s.bit : 0;
}
template <size_t N>
uint8_t bits_of(const std::array<SwitchBit, N>& list, int n) {
    uint8_t b = 0;
    for (const auto& s : list) b |= bit_of(s, n);
    return b;
}

// ---- the formats' radio ------------------------------------------------------

enum class TxidFrom : uint8_t { Generator, MjxMap, E010Map, Fixed };
enum class DataChannels : uint8_t { SameAsBind, MjxMap, E010Map, Fixed };

// fixed_txid and fixed_channels are read only where txid or data says Fixed; the other rows leave
// them zero.
struct FormatRow {
    TxidFrom txid;
    uint8_t fixed_txid[3];
    const uint8_t* address;
    uint8_t bind_channels[4];
    DataChannels data;
    uint8_t fixed_channels[4];
    bool plain;  // plain nRF24L01 packets, else the XN297 air format
    Nrf24Bitrate rate;
};

constexpr uint8_t ADDR_77[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};  // "mjwww"
constexpr uint8_t ADDR_73[5] = {0x6D, 0x6A, 0x73, 0x73, 0x73};  // "mjsss"

constexpr FormatRow format_rows[MJXQ_FORMAT_COUNT] = {
    {TxidFrom::Generator, {}, ADDR_77, {18, 34, 50, 66}, DataChannels::SameAsBind, {}, false, NRF24L01_BR_1M},
    {TxidFrom::MjxMap, {}, ADDR_73, {10, 53, 66, 61}, DataChannels::MjxMap, {}, false, NRF24L01_BR_1M},
    {TxidFrom::MjxMap, {}, ADDR_73, {10, 53, 66, 61}, DataChannels::MjxMap, {}, false, NRF24L01_BR_1M},
    {TxidFrom::MjxMap,
     {},
     ADDR_77,
     {54, 62, 70, 46},
     DataChannels::Fixed,
     {50, 62, 66, 78},
     true,
     NRF24L01_BR_1M},
    {TxidFrom::Fixed,
     {0xA4, 0x03, 0x00},
     ADDR_77,
     {54, 62, 70, 46},
     DataChannels::Fixed,
     {71, 66, 55, 50},
     true,
     NRF24L01_BR_1M},
    {TxidFrom::E010Map, {}, ADDR_77, {54, 62, 70, 46}, DataChannels::E010Map, {}, false, NRF24L01_BR_250K},
    {TxidFrom::E010Map, {}, ADDR_77, {54, 62, 70, 46}, DataChannels::E010Map, {}, false, NRF24L01_BR_250K},
};

// Identifier and data channels of "X600", "X800" and "H26D", by fixed ID mod 3.
struct MjxRow {
    uint8_t txid[3];
    uint8_t channels[4];
};
// Identifier and channels are copied at different times, by initialize_txid and set_data_channels,
// and both must come from the same row to match.
constexpr MjxRow mjx_tx_rf_map[3] = {
    {{0xF8, 0x4F, 0x1C}, {0x0A, 0x46, 0x3A, 0x42}},
    {{0xC8, 0x6E, 0x02}, {0x0A, 0x3C, 0x36, 0x3F}},
    {{0x48, 0x6A, 0x40}, {0x0A, 0x43, 0x36, 0x3F}},
};

const char* const mjxq_opts[] = {"Format", "WLH08", "X600",    "X800",  "H26D",
                                 "H26WH",  "E010",  "Phoenix", nullptr, nullptr};

uint8_t packet[MJXQ_PACKET_SIZE];
uint16_t counter;
uint8_t phase;
uint8_t tx_power;
uint8_t txid[3];
uint8_t rf_channels[4];
uint8_t rf_chan;
uint8_t pan_tilt_counter;

MjxqFormat format() { return static_cast<MjxqFormat>(PROTO_ListOption(0, MJXQ_FORMAT_COUNT)); }
const FormatRow& row() { return format_rows[static_cast<int>(format())]; }

void initialize_txid() {
    const FormatRow& r = row();
    switch (r.txid) {
        case TxidFrom::Generator: {
            const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
            // The low three bits are dropped: 0xBF becomes 0xB8.
            txid[0] = static_cast<uint8_t>((s >> 16) & 0xF8);
            txid[1] = static_cast<uint8_t>(s >> 8);
            txid[2] = static_cast<uint8_t>(s);
            break;
        }
        case TxidFrom::MjxMap: std::memcpy(txid, mjx_tx_rf_map[PROTO_FixedIdRow(3)].txid, 3); break;
        case TxidFrom::E010Map:
            // Fixed ID 13 AND 7 is 5, so it takes row 5 here and again in set_data_channels.
            std::memcpy(txid, MJXQ_E010_MAP[static_cast<uint32_t>(Model.fixed_id) & 7].txid, 2);
            txid[2] = 0;
            break;
        case TxidFrom::Fixed: std::memcpy(txid, r.fixed_txid, 3); break;
    }
}

// Called once the bind packets are used up: it replaces the bind channels that chip_setup put in
// rf_channels.
void set_data_channels() {
    const FormatRow& r = row();
    switch (r.data) {
        case DataChannels::SameAsBind: std::memcpy(rf_channels, r.bind_channels, 4); break;
        case DataChannels::MjxMap:
            std::memcpy(rf_channels, mjx_tx_rf_map[PROTO_FixedIdRow(3)].channels, 4);
            break;
        case DataChannels::E010Map:
            std::memcpy(rf_channels, MJXQ_E010_MAP[static_cast<uint32_t>(Model.fixed_id) & 7].channels, 4);
            break;
        case DataChannels::Fixed: std::memcpy(rf_channels, r.fixed_channels, 4); break;
    }
}

void chip_setup() {
    const FormatRow& r = row();
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    std::memcpy(rf_channels, r.bind_channels, 4);
    // Address and payload have to take the same path, so send_packet makes the same choice by
    // r.plain.
    if (r.plain)
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, r.address, 5);
    else
        XN297_SetTXAddr(r.address, 5);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, MJXQ_PACKET_SIZE);
    NRF24L01_SetBitrate(r.rate);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    // ACTIVATE with 0x73 is a toggle: from power-up, the first call opens DYNPD and FEATURE for
    // writing and the second closes them again.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
    NRF24L01_Activate(0x73);
}

void send_packet(bool bind) {
    const FormatRow& r = row();
    const int n = PROTO_NumChannels(MAX_CHANNELS);
    // Bind packets are counted too, but only in formats with camera bits. The counter may wrap
    // from 255 to 0 without upsetting the 32-packet pattern, as 256 is a multiple of 32.
    const uint8_t pt =
        flag_rows[static_cast<int>(format())].pan_tilt ? MJXQ_PanTilt(++pan_tilt_counter, n) : 0;
    MJXQ_BuildPacket(packet, format(), txid, bind, pt, n);
    // Positions 0 and 1 use entry 0, 2 and 3 entry 1, and so on up to 7. The position is not reset
    // after binding: 20 bind packets leave it at 20 AND 7 = 4, so data starts on entry 2.
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channels[rf_chan >> 1]);
    rf_chan = (rf_chan + 1) & 7;
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    if (r.plain) {
        NRF24L01_SetTxRxMode(MODE_TX);
        NRF24L01_WritePayload(packet, MJXQ_PACKET_SIZE);
    } else {
        XN297_Configure(0x0E);
        XN297_WritePayload(packet, MJXQ_PACKET_SIZE);
    }
    // The chip's power is written again only when the model's setting has changed; initialize
    // stored the value to compare with.
    if (tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
}

// Phase 0 lets one period pass, phase 1 sends the bind packets and phase 2 the data. The call that
// finds counter at 0 sends nothing: it changes the channels, ends binding and leaves the first
// data packet to the next call.
uint16_t mjxq_callback() {
    switch (phase) {
        case 0: phase = 1; break;
        case 1:
            if (counter == 0) {
                set_data_channels();
                phase = 2;
                PROTOCOL_SetBindState(0);
            } else {
                send_packet(true);
                counter--;
            }
            break;
        default: send_packet(false); break;
    }
    return PERIOD;
}

// The bind argument has no effect, as phase 0 leads through binding on every start. The timer is
// stopped first and started last, so the callback does not run on half-set state.
void initialize(bool) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    counter = BIND_PACKETS;
    rf_chan = 0;
    pan_tilt_counter = 0;
    initialize_txid();
    chip_setup();
    phase = 0;
    PROTOCOL_SetBindState(BIND_MSEC);
    CLOCK_StartTimer(500, mjxq_callback);
}
}  // namespace

// Keeps no state of its own: the same arguments and channel values give the same packet, which
// lets another driver share it.
void MJXQ_BuildPacket(std::span<uint8_t, MJXQ_PACKET_SIZE> p, MjxqFormat fmt, const uint8_t id[3], bool bind,
                      uint8_t pan_tilt, int n) {
    const FlagRow& f = flag_rows[static_cast<int>(fmt)];
    auto stick = [n](int ch) { return PROTO_SignMagnitude(PROTO_ChannelOrZero(ch, n)); };
    const uint8_t t = stick(2);
    // Unfolds sign and magnitude into one rising run: 0xFF gives 0x00, 0x80 gives 0x7F, 0x00 gives
    // 0x80 and 0x7F gives 0xFF.
    p[0] = (t & 0x80) ? static_cast<uint8_t>(~t) : static_cast<uint8_t>(t - 128);
    p[1] = stick(3);
    // Flips the sign and keeps the size: 0x30 becomes 0xB0.
    p[2] = stick(1) ^ 0x80;
    p[3] = stick(0);
    p[4] = 0x40;
    // Above 0, channel 9 holds both trims at 0x40. Otherwise bytes 5 and 6 follow the sticks in
    // bytes 2 and 3.
    const bool trims_centred = PROTO_ChannelOrZero(8, n) > 0;
    for (int i = 5; i <= 6; i++) {
        const uint8_t b = p[i - 3];
        // 0xFF gives 127, 0x80 gives 64, 0x00 gives 63 and 0x7F gives 0, so the trim runs evenly
        // across the stick's travel.
        p[i] = trims_centred ? 0x40 : static_cast<uint8_t>((b & 0x80) ? b >> 1 : (127 - b) >> 1);
    }
    std::memcpy(&p[7], id, 3);
    p[10] = static_cast<uint8_t>(f.b10_base | bits_of(f.b10, n) | pan_tilt);
    p[11] = bit_of(f.b11, n);
    p[12] = p[13] = 0;
    if (bind) {
        p[14] = 0xC0;
    } else {
        p[10] |= static_cast<uint8_t>(f.b10_data_base | bit_of(f.b10_data, n));
        // H26WH with only channels 5 and 6 above 0: 0x04 | 0x01 is 0x05, clearing 0x24 leaves
        // 0x01, and b14_after makes it 0x03. The added bit comes last so that the clearing cannot
        // remove it.
        p[14] = static_cast<uint8_t>((f.b14_base | bits_of(f.b14, n)) & ~f.b14_clear);
        p[14] |= bit_of(f.b14_after, n);
    }
    // Covers bytes 0 to 14, so it has to follow every other change to the packet.
    p[15] = PROTO_Sum8(p.first<15>());
}

uint8_t MJXQ_PanTilt(uint8_t counter_value, int n) {
    if (!(counter_value & 0x10)) return 0;
    uint8_t bits = 0;
    const int32_t pan = PROTO_ChannelOrZero(10, n), tilt = PROTO_ChannelOrZero(11, n);
    // Full travel is 10000, so exactly 5000 either way still sets nothing. Pan and tilt are
    // independent: pan -6000 with tilt 6000 gives 0x08 | 0x10 = 0x18.
    if (pan < -5000)
        bits |= 0x08;
    else if (pan > 5000)
        bits |= 0x04;
    if (tilt < -5000)
        bits |= 0x20;
    else if (tilt > 5000)
        bits |= 0x10;
    return bits;
}

constexpr ProtoDesc MJXq_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = mjxq_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t MJXq_Cmds(ProtoCommand cmd) { return PROTO_Command(MJXq_Desc, cmd); }
