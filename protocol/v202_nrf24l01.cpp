/*
 * Builds 16-byte V202 or JXD-506 packets from the channels and leaves timing, hopping and sending
 * to the nRF24 toy skeleton, which gets its callbacks through desc. A start resets the LED state,
 * starts the skeleton, then derives the identifier and hop table from the fixed ID. The flags word
 * links the callbacks: data_tick() changes its LED bit, and build() keeps that bit while it
 * refreshes the others. The skeleton's counter serves as the blink countdown once binding is done.
 */
#include "protocol/v202_nrf24l01.h"

#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t NUM_HOPS = 16;
constexpr int MAX_CHANNELS = 12;
constexpr uint16_t BIND_PACKETS = 5;
constexpr uint16_t START_COUNTER = 250;
constexpr uint32_t BIND_MSEC = 20;
constexpr uint16_t LED_BLINK_START = 512;
// Blink periods outside 64..512 packets mean a steady LED.
constexpr uint16_t LED_STEADY_ON = 513;
constexpr uint16_t LED_STEADY_OFF = 63;
constexpr uint16_t FLAG_LED = 0x0010;

enum Option : int { OPT_FORMAT = 0, OPT_REBIND = 1, OPT_250K = 2 };
enum Format : int16_t { FORMAT_V202 = 0, FORMAT_JXD506 = 1 };

// Each option is a name, its values and a nullptr; one more nullptr ends the list. The options
// must stay in the order of Option, whose numbers index Model.protocol_opts, and the values in
// stored order: V202 is 0, JXD-506 is 1.
const char* const v202_opts[] = {
    "Format", "V202",    "JXD-506", nullptr, "Re-bind", "No",    "Yes",
    nullptr,  "250kbps", "No",      "Yes",   nullptr,   nullptr,
};

constexpr uint8_t freq_hopping[4][NUM_HOPS] = {
    {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36, 0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18},
    {0x2E, 0x33, 0x25, 0x38, 0x19, 0x12, 0x18, 0x16, 0x2A, 0x1C, 0x1F, 0x37, 0x2F, 0x23, 0x34, 0x10},
    {0x11, 0x1A, 0x35, 0x24, 0x28, 0x18, 0x25, 0x2A, 0x32, 0x2C, 0x14, 0x27, 0x36, 0x34, 0x1C, 0x17},
    {0x22, 0x27, 0x17, 0x39, 0x34, 0x28, 0x2B, 0x1D, 0x18, 0x2A, 0x21, 0x38, 0x10, 0x26, 0x20, 0x1F},
};

constexpr Nrf24FlagBit common_flags[] = {
    {7, 6, 0x0001},
    {8, 7, 0x0002},
    {6, 0, 0x0004},
    {9, 8, 0x0200},
};
constexpr Nrf24FlagBit v202_flags[] = {{10, 9, 0x0800}, {11, 10, 0x2000}};
constexpr Nrf24FlagBit jxd506_flags[] = {{11, 10, 0x8000}};

uint8_t tx_id[3];
uint16_t led_blink_count;
// The high byte goes out in packet byte 10, the low byte in byte 14. Only FLAG_LED lives on from
// one data packet to the next.
uint16_t flags;
uint8_t throttle, rudder, elevator, aileron;

int16_t option(Option o) { return Model.protocol_opts[o]; }
bool jxd506() { return option(OPT_FORMAT) == FORMAT_JXD506; }

void chip_setup() {
    static constexpr uint8_t rx_p0[5] = {0x66, 0x88, 0x68, 0x68, 0x68};
    static constexpr uint8_t rx_p1[5] = {0x88, 0x66, 0x86, 0x86, 0x86};
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    // 0x03 selects five-byte addresses, the length written for both pipes and the transmitter
    // below.
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0xFF);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08);
    NRF24L01_SetBitrate(option(OPT_250K) == 1 ? NRF24L01_BR_250K : NRF24L01_BR_1M);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    // Pipes 2 to 5 hold one address byte each, here 0xC3 to 0xC6; the chip takes their other bytes
    // from pipe 1.
    for (uint8_t i = 0; i < 4; i++)
        NRF24L01_WriteReg(static_cast<uint8_t>(NRF24L01_0C_RX_ADDR_P2 + i), static_cast<uint8_t>(0xC3 + i));
    for (uint8_t reg = NRF24L01_11_RX_PW_P0; reg <= NRF24L01_16_RX_PW_P5; reg++)
        NRF24L01_WriteReg(reg, PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, rx_p0, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0B_RX_ADDR_P1, rx_p1, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_p0, 5);
}

// Repeats the 0x0C of chip_setup() (16-bit CRC, transmit mode) with the power-up bit, 0x02, added.
void chip_second() { NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E); }

void derive_id_and_hops() {
    const uint32_t lfsr = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    tx_id[0] = static_cast<uint8_t>(lfsr >> 16);
    tx_id[1] = static_cast<uint8_t>(lfsr >> 8);
    tx_id[2] = static_cast<uint8_t>(lfsr);
    // Bits 0-1 of the sum pick the row and bits 2-4 the shift, 0 to 7. With the identifier 12 34
    // 56 (hex) the sum is 0x9C: row 0, shift 7. Its first channel 0x27 becomes 0x2E; its third,
    // 0x39, would become 0x40, a multiple of 16, and so drops to 0x3D.
    const uint8_t sum = static_cast<uint8_t>(tx_id[0] + tx_id[1] + tx_id[2]);
    const uint8_t* row = freq_hopping[sum & 0x03];
    const uint8_t inc = static_cast<uint8_t>((sum & 0x1E) >> 2);
    std::array<uint8_t, NUM_HOPS> hops{};
    for (int i = 0; i < NUM_HOPS; i++) {
        const uint8_t ch = static_cast<uint8_t>(row[i] + inc);
        // Channels on a multiple of 16 are avoided by the receivers.
        hops[i] = (ch & 0x0F) ? ch : static_cast<uint8_t>(ch - 3);
    }
    NRF24TOY_SetHops(hops);
}

// Channel 5 sets the blink period: its ends mean a steady LED.
void update_led_period() {
    // Beyond +-100 % the period would wrap; such values count as the ends.
    const int32_t v = PROTO_Clamp(Channels[4], -CHAN_MAX_VALUE, CHAN_MAX_VALUE);
    // A higher channel value blinks faster: -5000 gives 288 + 112 = 400 packets, 0 gives 288 and
    // 5000 gives 176.
    uint16_t period;
    if (v == -CHAN_MAX_VALUE)
        period = LED_STEADY_ON;
    else if (v == CHAN_MAX_VALUE)
        period = LED_STEADY_OFF;
    else
        period = static_cast<uint16_t>(288 - (448 * int64_t{v} / 20000));
    if (period != led_blink_count) {
        Nrf24ToyState& s = NRF24TOY_State();
        // A shorter period cuts the running countdown at once; a longer one takes effect only when
        // the countdown ends.
        if (s.counter > period) s.counter = period;
        led_blink_count = period;
    }
}

uint8_t channel_byte(int ch) { return NRF24_StickByte(Channels[ch]); }

void build(uint8_t* p, bool bind) {
    const int n = PROTO_NumChannels(MAX_CHANNELS);
    if (bind) {
        // Clears bytes 0 to 6 only. Bytes 7 to 15 are all set in this function on either path, so
        // nothing from an earlier packet is left.
        std::memset(p, 0, 7);
        p[10] = 0x00;
        p[14] = 0xC0;
    } else {
        // The throttle goes out as a plain stick byte; the other three sticks also pass through
        // NRF24_DirMagnitude.
        throttle = channel_byte(2);
        rudder = NRF24_DirMagnitude(channel_byte(3));
        elevator = NRF24_DirMagnitude(channel_byte(1));
        aileron = NRF24_DirMagnitude(channel_byte(0));
        update_led_period();
        // Everything but the LED bit is rebuilt from the switches, so a switch turned off clears
        // its bit in the next packet.
        flags = static_cast<uint16_t>((flags & FLAG_LED) | NRF24_Flags(common_flags) |
                                      (jxd506() ? NRF24_Flags(jxd506_flags) : NRF24_Flags(v202_flags)));
        p[0] = throttle;
        p[1] = rudder;
        p[2] = elevator;
        p[3] = aileron;
        p[4] = p[5] = p[6] = 0x40;  // trims centred
        p[10] = static_cast<uint8_t>(flags >> 8);
        p[14] = static_cast<uint8_t>(flags);
    }
    std::memcpy(&p[7], tx_id, 3);
    p[11] = 0;
    p[12] = p[13] = 0;
    // Channel 12 works as a three-way switch and is read only when the model has twelve channels.
    // With channel 10 above 0 and channel 12 at 6000, byte 11 is 0x40 | 0x01 = 0x41.
    if (jxd506()) {
        if (Channels[9] > 0) p[11] = 0x40;
        if (n >= 12) {
            if (Channels[11] <= -5000)
                p[11] |= 0x02;
            else if (Channels[11] >= 5000)
                p[11] |= 0x01;
        }
        p[12] = p[13] = 0x40;
    }
    // Must come last: the sum, modulo 256, covers bytes 0 to 14 in their final form.
    uint8_t sum = 0;
    for (int i = 0; i < 15; i++) sum = static_cast<uint8_t>(sum + p[i]);
    p[15] = sum;
}

// The LED bit: steady outside 64..512 packets, else toggled every period.
void data_tick() {
    // Testing for 0 before the decrement keeps the counter from running below zero. With a period
    // of 288 the bit flips on every 288th tick, so a full on-off cycle takes 576.
    Nrf24ToyState& s = NRF24TOY_State();
    if (led_blink_count > 512) {
        flags |= FLAG_LED;
    } else if (led_blink_count < 64) {
        flags &= static_cast<uint16_t>(~FLAG_LED);
    } else if (s.counter == 0 || --s.counter == 0) {
        s.counter = led_blink_count;
        flags ^= FLAG_LED;
    }
}

void bind_done() {
    // Starts the first blink with a full period and the LED bit off, whatever value binding left
    // in the counter.
    NRF24TOY_State().counter = led_blink_count;
    flags = 0;
}

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .packets_per_hop = 2,
    .bind_packets = BIND_PACKETS,
    .start_counter = START_COUNTER,
    .bind_msec = BIND_MSEC,
    .first_delay = 50000,
    .step_delay = 150,
    .retry_delay = 100,
    .period = 4000,
    .chip_setup = chip_setup,
    .chip_second = chip_second,
    .build = build,
    .data_tick = data_tick,
    .bind_done = bind_done,
};

void initialize(bool bind) {
    // Reset before the skeleton starts, since its callbacks read both values. The identifier and
    // hops are set only after NRF24TOY_Start, so no packet may be built before this function
    // returns.
    led_blink_count = LED_BLINK_START;
    flags = 0;
    NRF24TOY_Start(desc, bind);
    derive_id_and_hops();
}
}  // namespace

// A start binds by itself only when the Re-bind option is 1, "Yes".
constexpr ProtoDesc V202_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 6,
    .options = v202_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::OptionIs,
    .init_bind_option = {OPT_REBIND, 1},
    .telemetry = ProtoRule::Never,
    .telemetry_kind = 0,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t V202_Cmds(ProtoCommand cmd) { return PROTO_Command(V202_Desc, cmd); }
