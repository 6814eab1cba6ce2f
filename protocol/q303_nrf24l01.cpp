// Q303 quadcopters and three relatives (CX35, CX10D, CX10WD) through the
// XN297 air format: four bind packets to a fixed address carry the
// identifier, then data packets go to an address built from it, hopping over
// 4 or 16 channels. CX35, CX10D and CX10WD turn switch channels into button
// commands with small state machines of their own.
#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 11;
constexpr uint8_t BIND_CHANNEL = 2;
// Also sets the length of binding in initialize(): four periods.
constexpr uint16_t BIND_PACKETS = 4;
constexpr uint8_t MAX_PACKET = 11;
// The longest hop list in use, that of CX10D; no num_rf_channels may exceed it.
constexpr uint8_t MAX_HOPS = 16;

// The values index formats and follow the order of the strings in q303_opts, because a list option
// stores the index of its value. The three must be kept in step.
enum Format : uint8_t { Q303, CX35, CX10D, CX10WD, FORMAT_COUNT };

const char* const q303_opts[] = {"Format", "Q303", "CX35", "CX10D", "CX10WD", nullptr, nullptr};

// Used from q303_init until bind_done switches to the address made from the identifier.
constexpr uint8_t bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

int32_t channel(int ch) { return NRF24TOY_Channel(ch); }  // 1-based
bool on(int ch) { return NRF24TOY_On(ch); }
uint8_t bit(int ch, uint8_t b) { return on(ch) ? b : 0; }
uint16_t scale(int ch, int32_t a, int32_t b) { return static_cast<uint16_t>(NRF24TOY_Scale(ch, a, b)); }

// ---- button commands -------------------------------------------------------
uint8_t button_state;
uint8_t button_cmd;
uint8_t video_channel;
// Stops at 250 for CX35 and at 50 for the CX10 formats, so it cannot wrap.
uint32_t button_counter;  // data packets seen by the button logic

// The same button again flags the repeat.
void issue(uint8_t k) { button_cmd = button_cmd == k ? static_cast<uint8_t>(button_cmd | 0x20) : k; }

// A switch crossed 0 since last seen: the state bit follows it.
bool changed_side(int ch, uint8_t state_bit) {
    // The side is compared with the remembered bit, so a switch at rest reports nothing. The bit
    // starts at 0: a switch already on counts as one change.
    if (on(ch) == ((button_state & state_bit) != 0)) return false;
    button_state ^= state_bit;
    return true;
}

// Called once per data packet, as each call advances the start sequence. At 3 ms a packet it sends
// 0 for 150 ms, 0x09 for 300 ms, then 0x29 for 300 ms. After that the chain takes at most one
// switch event per packet; a second one waits for the next packet, and the last command is
// repeated in between.
uint8_t cx35_last_button() {
    if (button_counter < 50) {
        button_state = video_channel = button_cmd = 0;
        button_counter++;
    } else if (button_counter < 150) {
        button_cmd = 0x09;
        button_counter++;
    } else if (button_counter < 250) {
        button_cmd |= 0x20;
        button_counter++;
    } else if (!on(5) && !(button_state & 0x02)) {
        // Bits 0x01 and 0x02 exclude each other and remember the side last reported. Both are
        // clear after the start sequence, so the position of channel 5 is sent once even if it
        // never moved.
        button_state = static_cast<uint8_t>((button_state | 0x02) & ~0x01);
        button_cmd = 0x0F;
    } else if (on(5) && !(button_state & 0x01)) {
        button_state = static_cast<uint8_t>((button_state | 0x01) & ~0x02);
        button_cmd = 0x0E;
    } else if (changed_side(10, 0x10)) {
        // Repeated changes alternate: 0x11, then 0x31, then 0x11 again.
        issue(0x11);
    } else if (changed_side(8, 0x08)) {
        issue(0x0C);
    } else if (on(7) && !(button_state & 0x04)) {
        // The bit holds until the switch goes off, giving one command per press.
        button_state |= 0x04;
        issue(0x0B);
    } else if (on(6) && !(button_state & 0x20)) {
        button_state |= 0x20;
        video_channel++;
        issue(0x10);
    }
    // Outside the chain, so a release is noticed even in a packet that handled another switch.
    if (!on(7)) button_state &= static_cast<uint8_t>(~0x04);
    if (!on(6)) button_state &= static_cast<uint8_t>(~0x20);
    return button_cmd;
}

// Channel 5 below 0 toggles `low_bit`, above 0 toggles 0x40; at 0 nothing.
uint8_t cx10wd_get_buttons(uint8_t low_bit) {
    if (button_counter < 50) {
        button_state = button_cmd = 0;
        button_counter++;
        return button_cmd;
    }
    if (channel(5) < 0 && !(button_state & 0x02)) {
        // Returning to 0 keeps the bit, so the same side toggles again only after the opposite
        // side was visited. With low_bit 0x80, below, above, below gives 0x80, 0xC0, 0x40.
        button_state = static_cast<uint8_t>((button_state | 0x02) & ~0x01);
        button_cmd ^= low_bit;
    } else if (channel(5) > 0 && !(button_state & 0x01)) {
        button_state = static_cast<uint8_t>((button_state | 0x01) & ~0x02);
        button_cmd ^= 0x40;
    }
    return button_cmd;
}

// ---- data packets ------------------------------------------------------------
// Four 10-bit sticks, most significant bit first, in bytes 1-5.
void pack_sticks(uint8_t* p, uint16_t a) {
    // Only the direction of channel 1 differs between the formats, hence the parameter.
    const std::array<uint16_t, 4> v = {a, scale(2, 1000, 0), scale(3, 0, 1000), scale(4, 0, 1000)};
    PROTO_Pack10x4Msb(v, std::span<uint8_t, 5>(&p[1], 5));
}
void body_q303(uint8_t* p) {
    pack_sticks(p, scale(1, 1000, 0));
    p[6] = 0x10;
    p[7] = 0x10;
    p[8] = static_cast<uint8_t>(0x03 | bit(5, 0x40) | bit(10, 0x80));
    p[9] = static_cast<uint8_t>(0x40 | bit(9, 0x08) | bit(6, 0x80) | bit(7, 0x10) | bit(8, 0x01));
    // Channel 11 acts as a three-way switch: from -5000 to 5000 neither bit is set.
    if (channel(11) < -5000) p[9] |= 0x04;
    if (channel(11) > 5000) p[9] |= 0x20;
}
void body_cx35(uint8_t* p) {
    pack_sticks(p, scale(1, 0, 1000));
    const uint16_t g = scale(11, 731, 342);
    // Ten bits split over two bytes: 731 gives 0xB6 here and its low two bits make the next byte
    // 0xFE.
    p[6] = static_cast<uint8_t>(g >> 2);
    p[7] = static_cast<uint8_t>((g << 6) | 0x3E);
    p[8] = 0x80;
    p[9] = cx35_last_button();
}
// 1000..2000 words, least significant byte first, in bytes 1-8.
void put_words(uint8_t* p) {
    // 1500 is 0x05DC and goes out as 0xDC, 0x05.
    const uint16_t w[4] = {scale(1, 1000, 2000), scale(2, 2000, 1000), scale(3, 1000, 2000),
                           scale(4, 2000, 1000)};
    for (int i = 0; i < 4; i++) {
        p[1 + 2 * i] = static_cast<uint8_t>(w[i]);
        p[2 + 2 * i] = static_cast<uint8_t>(w[i] >> 8);
    }
    // Byte 8 is the high byte of the fourth word. Values up to 2000 use only its low three bits,
    // so 0x10 is free for a flag.
    p[8] |= bit(6, 0x10);
}
void body_cx10d(uint8_t* p) {
    put_words(p);
    p[9] = 0x02;
    p[10] = cx10wd_get_buttons(0x80);
}
void body_cx10wd(uint8_t* p) {
    put_words(p);
    p[9] = static_cast<uint8_t>(cx10wd_get_buttons(0x20) | 0x02);
    p[10] = 0;
}

// The period is in microseconds. The size counts the leading type byte, so a body fills bytes 1 to
// packet_size - 1.
struct FormatRow {
    uint16_t packet_period;
    uint8_t packet_size;
    uint8_t num_rf_channels;
    uint8_t bitrate;
    bool scrambled;
    bool stepped_hops;  // hops by a step from the identifier, else four from 70
    void (*body)(uint8_t* p);
};
constexpr std::array<FormatRow, FORMAT_COUNT> formats = {{
    {1500, 10, 4, NRF24L01_BR_250K, false, false, body_q303},
    {3000, 10, 4, NRF24L01_BR_1M, true, true, body_cx35},
    {3000, 11, 16, NRF24L01_BR_1M, true, true, body_cx10d},
    {3000, 11, 4, NRF24L01_BR_1M, true, false, body_cx10wd},
}};

uint8_t format = Q303;
const FormatRow* row = &formats[Q303];
uint8_t txid[4];
uint8_t tx_addr[5];
uint8_t rf_chans[MAX_HOPS];
uint8_t current_chan;

// Needs row and format to be set already, since both decide the hop list.
void initialize_txid() {
    PROTO_IdBytesLsbFirst(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), txid);
    if (!row->stepped_hops) {
        // The offset is 0 to 3; with 3 the channels are 73, 75, 77 and 79.
        const uint8_t o = txid[0] & 3;
        for (int i = 0; i < 4; i++) rf_chans[i] = static_cast<uint8_t>(70 + 2 * i + o);
    } else {
        // Masked before the identifier is copied into the address or a bind packet, so both carry
        // the value that the hop step of 6 to 27 is made from.
        txid[0] &= 7;
        const uint8_t step = static_cast<uint8_t>(3 * txid[0] + 6);
        rf_chans[0] = 20;
        for (int i = 1; i < MAX_HOPS; i++) {
            uint8_t c = static_cast<uint8_t>(rf_chans[i - 1] + step);
            // Keeps every hop within 20 to 65. With step 6, 62 is followed by 68, which wraps to
            // 17 and is then raised to 23.
            if (c > 65) c = static_cast<uint8_t>(c - 51);
            if (c <= 19) c = static_cast<uint8_t>(c + step);
            rf_chans[i] = c;
        }
        // Keeps every third hop, entries 0, 3, 6 and 9. Copying upwards in place works because
        // each source is read before it is overwritten. Step 6 gives 20, 38, 56, 29.
        if (format == CX35)
            for (int i = 0; i < 4; i++) rf_chans[i] = rf_chans[3 * i];
    }
    tx_addr[0] = 0x55;
    std::memcpy(&tx_addr[1], txid, 4);
}

void q303_init() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    XN297_SetScrambledMode(row->scrambled ? 1 : 0);
    NRF24L01_SetBitrate(row->bitrate);
    XN297_SetTXAddr(bind_addr, 5);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    // Writing ones clears the three interrupt flags.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24TOY_SetFeature(0x01);
}

void build(uint8_t* p, bool bind) {
    // Clears 11 bytes even for 10-byte formats, so the buffer must hold MAX_PACKET. The rest of a
    // bind packet stays 0.
    std::memset(p, 0, MAX_PACKET);
    if (bind) {
        p[0] = 0xAA;
        std::memcpy(&p[1], txid, 4);
        return;
    }
    p[0] = 0x55;
    row->body(p);
}

uint8_t tune(bool bind) {
    if (bind) return BIND_CHANNEL;
    const uint8_t ch = rf_chans[current_chan];
    // Only data packets advance the index, so the first one after binding uses rf_chans[0].
    current_chan = static_cast<uint8_t>((current_chan + 1) % row->num_rf_channels);
    return ch;
}

// Binding over: the data address, and the button logic counts afresh.
void bind_done() {
    XN297_SetTXAddr(tx_addr, 5);
    // Restarting the count also makes the button functions clear their state in the next packets.
    button_counter = 0;
}

constexpr Nrf24ToyDesc base_desc = {
    .packet_len = 10,
    .bind_packets = BIND_PACKETS,
    .start_counter = BIND_PACKETS,
    .first_delay = 500,
    .step_delay = 1500,
    .retry_delay = 1500,
    .period = 1500,
    .chip_setup = q303_init,
    .build = build,
    .bind_done = bind_done,
    .shape = NRF24_XN297_TOY,
    .max_channels = MAX_CHANNELS,
    .tune = tune,
};
Nrf24ToyDesc desc = base_desc;

// The order matters: format selects row, and the descriptor, the hop list and q303_init all read
// row.
void initialize(bool) {
    format = static_cast<uint8_t>(PROTO_ListOption(0, FORMAT_COUNT));
    row = &formats[format];
    desc = base_desc.WithPeriod(row->packet_period);
    desc.packet_len = row->packet_size;
    // Four packets take 6 ms at a period of 1500 and 12 ms at 3000.
    desc.bind_msec = BIND_PACKETS * uint32_t{row->packet_period} / 1000u;
    current_chan = 0;
    button_state = button_cmd = video_channel = 0;
    button_counter = 0;
    initialize_txid();
    NRF24TOY_Start(desc, true);
}
}  // namespace

// Also named in the protocol table, where the manager takes the channel counts and options from it
// when the chip is not fitted.
constexpr ProtoDesc Q303_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = q303_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t Q303_Cmds(ProtoCommand cmd) { return PROTO_Command(Q303_Desc, cmd); }
