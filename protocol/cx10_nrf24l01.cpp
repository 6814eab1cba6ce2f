/*
 * Sends stick and switch values to small quadcopters in one of eight packet formats. The chosen
 * row of the format table sets packet size, period, stick reversals, hop channels and a function
 * for the flag bytes, so initialize selects it before the identifier, the descriptor and the chip
 * are set up. The toy skeleton then drives the timing and calls chip_setup, tune and build through
 * the descriptor. Blue-A puts its own callback in front, which runs a two-way handshake and then
 * hands over to the skeleton.
 */
#include "protocol/cx10_nrf24l01.h"

#include <array>
#include <cstring>

#include "hal/clock.h"
#include "hal/power.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 12;
constexpr uint8_t BIND_CHANNEL = 2;
constexpr uint16_t BLUE_A_WAIT_US = 300;
// The "Blue-A" handshake: bind packets until the receiver answers.
constexpr uint8_t PHASE_HANDSHAKE = 5;

// The order must match cx10_opts and the formats table, since the option's index selects the row.
enum Format : uint8_t { GREEN, BLUE_A, DM007, Q282, JC3015_1, JC3015_2, MK33041, Q242, FORMAT_COUNT };

const char* const cx10_opts[] = {
    "Format", "Green", "Blue-A", "DM007", "Q282", "JC3015-1", "JC3015-2", "MK33041", "Q242", nullptr, nullptr,
};

enum Reverse : uint8_t { REV_A = 1, REV_E = 2, REV_R = 4 };

uint8_t* packet() { return NRF24TOY_State().packet; }
uint8_t bit(int ch, uint8_t b) { return NRF24TOY_On(ch) ? b : 0; }

void flags_none(uint8_t*) {}
// Bit 0x10 is inverted: it is set while channel 7 is off. Byte 17 already holds the rate bits,
// hence the OR.
void flags_blue_a(uint8_t* p) { p[17] |= static_cast<uint8_t>((NRF24TOY_On(7) ? 0 : 0x10) | bit(8, 0x08)); }
void flags_dm007(uint8_t* p) {
    p[13] |= bit(9, 0x04);
    p[14] = static_cast<uint8_t>(bit(7, 0x04) | bit(8, 0x02));
}
uint8_t q2x2_byte14() {
    return static_cast<uint8_t>(bit(6, 0x80) | bit(5, 0x40) | bit(9, 0x08) | bit(11, 0x04) | bit(12, 0x02));
}
// Bit 0x20 remembers channel 8 as on, bit 0x01 is the video toggle: it flips
// once per switching-on of channel 8.
uint8_t video_state;
// From 0, switching channel 8 on gives 0x21, off 0x01, on again 0x20, off 0. The edges are found
// by comparing with the state the previous packet left.
void set_video() {
    if (NRF24TOY_On(8) && !(video_state & 0x20))
        video_state ^= 0x21;
    else if (!NRF24TOY_On(8) && (video_state & 0x20))
        video_state &= static_cast<uint8_t>(~0x20);
}
void flags_q282(uint8_t* p) {
    static constexpr uint8_t tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x00, 0x00};
    // Replaces the rate bits that build put here; in this format byte 13 depends on channel 10
    // alone.
    p[13] = NRF24TOY_On(10) ? 0x83 : 0x03;
    set_video();
    p[14] = static_cast<uint8_t>(q2x2_byte14() | bit(7, 0x10) | video_state);
    std::memcpy(&p[15], tail, sizeof tail);
}
void flags_q242(uint8_t* p) {
    static constexpr uint8_t tail[6] = {0x10, 0x10, 0x00, 0x00, 0x00, 0x00};
    p[13] = NRF24TOY_On(10) ? 0x82 : 0x02;
    p[14] = static_cast<uint8_t>(q2x2_byte14() | bit(7, 0x01) | bit(8, 0x10));
    std::memcpy(&p[15], tail, sizeof tail);
}
void flags_jc3015_1(uint8_t* p) { p[14] = static_cast<uint8_t>(bit(7, 0x08) | bit(8, 0x10)); }
void flags_jc3015_2(uint8_t* p) {
    p[14] = bit(7, 0x08);
    // Above 50 %, channel 6 clears the flag that build puts into byte 12 and sets one in byte 14
    // instead.
    if (NRF24TOY_Channel(6) > 5000) {
        p[12] &= static_cast<uint8_t>(~0x10);
        p[14] |= 0x10;
    }
}
void flags_mk33041(uint8_t* p) {
    p[13] |= static_cast<uint8_t>(bit(7, 0x80) | bit(10, 0x04));
    p[14] = static_cast<uint8_t>(bit(8, 0x01) | bit(9, 0x20));
}

struct FormatRow {
    uint8_t packet_size;
    uint16_t period;
    uint8_t reverse;
    uint8_t first_fixed_chan;  // 0: hop channels from the identifier, else four every 2
    void (*flags)(uint8_t* p);
};
constexpr std::array<FormatRow, FORMAT_COUNT> formats = {{
    {15, 1316, 0, 0, flags_none},                  // Green
    {19, 6000, 0, 0, flags_blue_a},                // Blue-A
    {15, 1316, REV_A, 0, flags_dm007},             // DM007
    {21, 1316, REV_A | REV_R, 70, flags_q282},     // Q282
    {15, 1316, REV_A | REV_E, 0, flags_jc3015_1},  // JC3015-1
    {15, 1316, REV_A | REV_E, 0, flags_jc3015_2},  // JC3015-2
    {15, 1316, REV_E, 0, flags_mk33041},           // MK33041
    {21, 1316, REV_A | REV_R, 72, flags_q242},     // Q242
}};

uint8_t format = GREEN;
const FormatRow* row = &formats[GREEN];
uint8_t txid[4];
uint8_t rf_chans[4];
uint8_t current_chan;

void initialize_txid() {
    const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    PROTO_IdBytesMsbFirst(s, txid);
    // Keeps the high nibble at 0..2, so the fourth identifier-based hop channel stays in 64..66.
    // The reduced byte is also the one sent in the packets.
    txid[1] %= 48;
    for (int i = 0; i < 4; i++) {
        if (row->first_fixed_chan) {
            rf_chans[i] = static_cast<uint8_t>(row->first_fixed_chan + 2 * i);
            continue;
        }
        const uint8_t b = txid[i / 2];
        static constexpr uint8_t base[4] = {3, 22, 45, 64};
        // Each nibble is an offset into its own band: txid[0] = 0xA7 gives 7 + 3 = 10 and 10 + 22
        // = 32.
        rf_chans[i] = static_cast<uint8_t>(((i & 1) ? b >> 4 : b & 0x0F) + base[i]);
    }
}

void chip_setup() {
    static constexpr uint8_t rx_tx_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    const Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},     {NRF24L01_11_RX_PW_P0, row->packet_size},
        {NRF24L01_05_RF_CH, BIND_CHANNEL}, {NRF24L01_06_RF_SETUP, 0x07},
    };
    NRF24TOY_ChipSetup({.tx_addr = rx_tx_addr, .rx_addr = rx_tx_addr, .regs = regs});
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    // On the plain nRF24L01 this command toggles access to DYNPD and FEATURE, so it has to precede
    // the two writes.
    NRF24L01_Activate(0x73);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
}

// 1000..2000 from +-100 %.
uint16_t convert_channel(int ch) {
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(
        PROTO_Clamp(NRF24TOY_Channel(ch), -CHAN_MAX_VALUE, CHAN_MAX_VALUE), 1500, 500, 1000, 2000));
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void build(uint8_t* p, bool bind) {
    // Blue-A has its stick values 4 bytes further on: bytes 9-18 of its 19 are cleared, against
    // bytes 5-14 of a 15-byte packet.
    const int k = format == BLUE_A ? 4 : 0;
    // "Blue-A" keeps bytes 5-8 as the receiver's answer left them.
    std::memset(&p[5 + k], 0, row->packet_size - 5 - k);
    p[0] = bind ? 0xAA : 0x55;
    std::memcpy(&p[1], txid, 4);
    // 3000 - v mirrors a value about 1500, so 1000 and 2000 swap. Channels 2 and 4 start out
    // mirrored, and REV_E or REV_R undoes that.
    uint16_t a = convert_channel(1), e = static_cast<uint16_t>(3000 - convert_channel(2)),
             t = convert_channel(3), r = static_cast<uint16_t>(3000 - convert_channel(4));
    if (row->reverse & REV_A) a = static_cast<uint16_t>(3000 - a);
    if (row->reverse & REV_E) e = static_cast<uint16_t>(3000 - e);
    if (row->reverse & REV_R) r = static_cast<uint16_t>(3000 - r);
    put16(&p[5 + k], a);
    put16(&p[7 + k], e);
    put16(&p[9 + k], t);
    put16(&p[11 + k], r);
    // Stick values reach at most 2000 (0x7D0), which leaves bit 0x10 of the high byte free. put16
    // assigns that byte, so it has to run before this.
    if (NRF24TOY_On(6)) p[12 + k] |= 0x10;
    const int32_t rate = NRF24TOY_Channel(5);
    p[13 + k] = rate >= 5000 ? 0x02 : (rate > 0 ? 0x01 : 0x00);
    // Comes last because the format functions add to or replace bytes set above.
    row->flags(p);
}

uint8_t tune(bool bind) {
    if (bind) return BIND_CHANNEL;
    const uint8_t ch = rf_chans[current_chan];
    current_chan = (current_chan + 1) & 3;
    return ch;
}

// The "Blue-A" receiver answers a bind packet with its own status; byte 9
// of 1 ends binding. The wait for the answer to go out is a short sleep, not
// a spin on the clock.
void handshake() {
    // The answer is looked for before sending, because the radio has been listening since the
    // previous call. Without one, another bind packet goes out.
    Nrf24ToyState& s = NRF24TOY_State();
    if (NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR) {
        XN297_ReadPayload(s.packet, row->packet_size);
        NRF24L01_SetTxRxMode(MODE_OFF);
        NRF24L01_SetTxRxMode(MODE_TX);
        if (s.packet[9] == 1) {
            s.counter = 0;
            s.phase = NRF24_BIND;  // leaves binding on the next call
        }
        return;
    }
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24TOY_SendPacket(true);
    _usleep(BLUE_A_WAIT_US);
    NRF24L01_SetTxRxMode(MODE_OFF);
    // Drops old payloads before listening, so that one can't be taken for the answer to this
    // packet.
    NRF24L01_FlushRx();
    NRF24L01_SetTxRxMode(MODE_RX);
    XN297_Configure(0x0F);
}

uint16_t blue_a_callback() {
    Nrf24ToyState& s = NRF24TOY_State();
    // Takes the start of binding away from the skeleton, which gets control back once handshake
    // sets NRF24_BIND.
    if (s.phase == NRF24_START_BIND) {
        s.phase = PHASE_HANDSHAKE;
        return row->period;
    }
    if (s.phase == PHASE_HANDSHAKE) {
        handshake();
        return row->period;
    }
    return NRF24TOY_Callback();
}

constexpr Nrf24ToyDesc base_desc = {
    .packet_len = 15,
    .bind_packets = 4,
    .start_counter = 4,
    .first_delay = 500,
    .step_delay = 1316,
    .retry_delay = 1316,
    .period = 1316,
    .chip_setup = chip_setup,
    .build = build,
    .shape = NRF24_XN297_TOY.With(Nrf24Start::Silent),
    .max_channels = MAX_CHANNELS,
    .tune = tune,
};
Nrf24ToyDesc desc = base_desc;

// The bind argument is ignored: each start binds.
void initialize(bool) {
    format = static_cast<uint8_t>(PROTO_ListOption(0, FORMAT_COUNT));
    row = &formats[format];
    desc = base_desc.WithPeriod(row->period);
    desc.packet_len = row->packet_size;
    if (format == BLUE_A) {
        desc.bind_packets = 0;
        // The receiver's answer decides when the handshake ends, so no real duration can be given
        // here.
        desc.bind_msec = 0xFFFFFFFF;
        desc.callback = blue_a_callback;
    } else {
        // For 1316 us this is 573776 / 100000 = 5 ms; the division drops the fraction.
        desc.bind_msec = row->period * 436u / 100000u;  // 4.36 packet periods, in ms
    }
    current_chan = 0;
    video_state = 0;
    initialize_txid();
    NRF24TOY_Start(desc, true);
    if (format == BLUE_A) {
        uint8_t* p = packet();
        // build leaves bytes 5-8 alone in this format, so they go out as 0xFF until a received
        // answer overwrites the packet.
        std::memset(&p[5], 0xFF, 4);
        p[9] = 0;
    }
}
}  // namespace

constexpr ProtoDesc CX10_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 5,
    .options = cx10_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t CX10_Cmds(ProtoCommand cmd) { return PROTO_Command(CX10_Desc, cmd); }
