/*
 * Sends the control packets of four related quadcopter formats through the toy-protocol skeleton,
 * which gets its hooks from a descriptor. At start, initialize picks the format, its stick rules,
 * the packet period and the transmitter identity, then hands desc to NRF24TOY_Start. From then on
 * tune names the channel and build fills the 20 bytes. The two share rf_chan and the skeleton's
 * counter, so a change to how tune steps them also changes bytes 5 and 6 of the packet.
 */
#include "protocol/h8_3d_nrf24l01.h"

#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 11;
constexpr uint8_t PACKET_SIZE = 20;
constexpr uint16_t BIND_PACKETS = 10;
constexpr uint8_t H20H_BIND_CHANNEL = 73;

enum Format : uint8_t { H8_3D, H20H, H20_MINI, H30_MINI, FORMAT_COUNT };

const char* const h8_3d_opts[] = {
    "Format", "H8 3D", "H20H", "H20 Mini", "H30 Mini", nullptr, nullptr,
};

constexpr uint8_t rx_tx_addr[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
constexpr uint8_t h20h_rx_tx_addr[5] = {0xEE, 0xDD, 0xCC, 0xBB, 0x11};

// H20H rows give two channels and leave the other two zero, which is enough because tune indexes
// only 0 and 1 in that format.
struct IdentitySet {
    uint8_t txid[4];
    uint8_t channels[4];
};
constexpr IdentitySet h20h_tx_rf_map[3] = {
    {{0x83, 0x3C, 0x60, 0x00}, {0x47, 0x3E}},
    {{0x5C, 0x2B, 0x60, 0x00}, {0x4A, 0x3C}},
    {{0x57, 0x07, 0x00, 0x00}, {0x41, 0x48}},
};
constexpr IdentitySet h20mini_tx_rf_map[4] = {
    {{0xB4, 0xBB, 0x09, 0x00}, {0x3E, 0x45, 0x47, 0x4A}},
    {{0x94, 0x9D, 0x0B, 0x00}, {0x3E, 0x43, 0x49, 0x4A}},
    {{0xD1, 0xD0, 0x00, 0x00}, {0x3F, 0x42, 0x46, 0x4A}},
    {{0xCB, 0xCD, 0x04, 0x00}, {0x41, 0x43, 0x46, 0x4A}},
};

// The sticks' byte ranges and the stick combinations (throttle low) that
// the receivers take as commands.
struct StickRule {
    int lo, hi;  // ailerons, elevator (and every stick of H20H)
    int throttle_lo, throttle_hi;
    int rudder_dead;    // |v| up to this is the centre
    bool rudder_split;  // centre 0, right 68..188, left 60..-60; else as the others, centre 127
    uint16_t period;
};
constexpr std::array<StickRule, FORMAT_COUNT> formats = {{
    {67, 187, 0, 255, 166, true, 1800},    // H8 3D
    {67, 187, 67, 187, 165, false, 9340},  // H20H
    {67, 187, 0, 255, 166, true, 3100},    // H20 Mini
    {187, 67, 0, 255, 166, true, 3100},    // H30 Mini (ailerons and elevator reversed)
}};

uint8_t format = H8_3D;
const StickRule* row = &formats[H8_3D];
uint8_t txid[4];
uint8_t rf_channels[4];
uint8_t rf_chan;

uint8_t bit(int ch, uint8_t b) { return NRF24TOY_On(ch) ? b : 0; }
uint8_t scale(int ch, int lo, int hi) { return static_cast<uint8_t>(NRF24TOY_Scale(ch, lo, hi)); }

// Split formats send exactly 0 inside the dead zone and use a separate scale for each side; H20H
// sends 127 there and has one scale for the whole travel.
uint8_t rudder() {
    const int32_t v = PROTO_Clamp(NRF24TOY_Channel(4), -CHAN_MAX_VALUE, CHAN_MAX_VALUE);
    if (!row->rudder_split)
        return (v >= -row->rudder_dead && v <= row->rudder_dead) ? 127 : scale(4, row->lo, row->hi);
    if (v > row->rudder_dead) return scale(4, 68, 188);
    if (v < -row->rudder_dead) return scale(4, 60, -60);
    return 0;
}

void initialize_txid() {
    // H20 Mini and H30 Mini share one table, picked by the low two bits of the fixed id: id 6
    // takes row 2.
    const IdentitySet* set = nullptr;
    if (format == H20H)
        set = &h20h_tx_rf_map[PROTO_FixedIdRow(3)];
    else if (format != H8_3D)
        set = &h20mini_tx_rf_map[static_cast<uint32_t>(Model.fixed_id) & 3];
    // The table formats are finished here; only H8 3D goes on to derive its identity and channels.
    if (set) {
        std::memcpy(txid, set->txid, 4);
        std::memcpy(rf_channels, set->channels, 4);
        return;
    }
    PROTO_IdBytesMsbFirst(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), txid);
    // Each channel stays in its own window of 15, starting at 6, 21, 36 and 51, so no two can be
    // equal. A txid[1] of 0xA7 gives 10 + 7 = 17, 17 % 15 = 2, and so channel 15 + 2 + 6 = 23.
    for (int i = 0; i < 4; i++)
        rf_channels[i] = static_cast<uint8_t>(15 * i + ((txid[i] >> 4) + (txid[i] & 0x0F)) % 15 + 6);
}

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
        {NRF24L01_03_SETUP_AW, 0x03},
        {NRF24L01_04_SETUP_RETR, 0x00},
    };
    NRF24TOY_ChipSetup(
        {.tx_addr = format == H20H ? h20h_rx_tx_addr : rx_tx_addr, .regs = regs, .feature = 0x01});
}

// Works on the scaled bytes, so the thresholds depend on the formats table: 69 is just above
// H20H's low end of 67. With H30 Mini's reversed ranges the low aileron and elevator bytes come
// from the opposite stick ends.
uint8_t stick_commands(uint8_t t, uint8_t r, uint8_t e, uint8_t a) {
    if (format == H20H) {
        if (t <= 69 && r <= 69 && e <= 69 && a <= 69) return 0x10;
        if (t <= 69 && r > 184 && e <= 69 && a > 184) return 0x20;
        return 0;
    }
    // At most one of the two bits gets set, since r cannot be above 166 and within 39..60 at once.
    uint8_t cmd = 0;
    if (t <= 5 && r > 166 && e <= 87 && a > 166) cmd |= 0x20;  // calibrate
    if (t <= 5 && r >= 39 && r <= 60 && e <= 87 && a <= 87) cmd |= 0x10;
    return cmd;
}

void build(uint8_t* p, bool bind) {
    std::memset(p, 0, PACKET_SIZE);
    p[0] = format == H20H ? 0x14 : 0x13;
    std::memcpy(&p[1], txid, 4);
    p[8] = PROTO_Sum8(txid);
    if (bind) {
        p[7] = 0x01;
    } else {
        const uint16_t counter = NRF24TOY_State().counter;
        p[5] = rf_chan;
        // H20H counts down from 8 to 1 on each channel: counter 3 on the first gives 8 - 3 = 5,
        // and counter 11 on the second gives 16 - 11 = 5.
        p[6] = format == H20H ? static_cast<uint8_t>((rf_chan == 1 ? 16 : 8) - counter) : 0x08;
        p[7] = 0x03;
        const uint8_t t = scale(3, row->throttle_lo, row->throttle_hi), r = rudder(),
                      e = scale(2, row->lo, row->hi), a = scale(1, row->lo, row->hi);
        p[9] = t;
        p[10] = r;
        p[11] = e;
        p[12] = a;
        p[13] = p[14] = 0x20;
        p[15] = p[16] = format == H20H ? 0x40 : 0x20;
        p[17] = static_cast<uint8_t>((NRF24TOY_On(5) ? 0x0C : 0x04) | bit(6, 0x01) | bit(9, 0x10) |
                                     bit(10, 0x20));
        // Channel 11 works as a three-way switch, with neither bit set between -5000 and 5000.
        const int32_t ch11 = NRF24TOY_Channel(11);
        p[18] = static_cast<uint8_t>(bit(7, 0x40) | bit(8, 0x80) | (ch11 < -5000 ? 0x08 : 0) |
                                     (ch11 > 5000 ? 0x04 : 0) | stick_commands(t, r, e, a));
    }
    // Covers bytes 9..18, so it has to come after the last of them is written.
    p[19] = PROTO_Sum8(std::span<const uint8_t>(&p[9], 10));
}

uint8_t tune(bool bind) {
    if (format != H20H) {
        if (bind) return rf_channels[0];
        const uint8_t ch = rf_channels[rf_chan];
        rf_chan = (rf_chan + 1) & 3;
        return ch;
    }
    if (bind) return H20H_BIND_CHANNEL;
    // Eight packets on each of the two channels.
    uint16_t& counter = NRF24TOY_State().counter;
    // ch is taken before the step, so rf_chan describes the packet after this one: with counter 7
    // the first channel is returned, while counter becomes 8 and rf_chan 1.
    const uint8_t ch = rf_channels[(counter >> 3) & 1];
    counter++;
    if (counter > 15) {
        counter = 0;
        rf_chan = 0;
    } else if (counter > 7) {
        rf_chan = 1;
    }
    return ch;
}

constexpr Nrf24ToyDesc base_desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = BIND_PACKETS,
    .start_counter = BIND_PACKETS,
    .bind_msec = 18,
    .first_delay = 500,
    .step_delay = 1800,
    .retry_delay = 1800,
    .period = 1800,
    .chip_setup = chip_setup,
    .build = build,
    .shape = NRF24_XN297_TOY.With(Nrf24Start::Silent),
    .max_channels = MAX_CHANNELS,
    .tune = tune,
};
Nrf24ToyDesc desc = base_desc;

void initialize(bool) {
    format = static_cast<uint8_t>(PROTO_ListOption(0, FORMAT_COUNT));
    row = &formats[format];
    desc = base_desc.WithPeriod(row->period);
    rf_chan = 0;
    initialize_txid();
    NRF24TOY_Start(desc, true);
}
}  // namespace

constexpr ProtoDesc H8_3D_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = h8_3d_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t H8_3D_Cmds(ProtoCommand cmd) { return PROTO_Command(H8_3D_Desc, cmd); }
