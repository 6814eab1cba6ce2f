/*
 * Builds one channel packet per frame and sends it three times on one hop channel, driven by a
 * timer callback that does one phase per call and returns the time to the next. The start derives
 * the address and the hop list from the identifier, then begins with an announcement.
 * Announcements reuse the same packet buffer and briefly change the chip's power, address and
 * channel, so the order of phases matters: the build phase sets the hop channel again. A send that
 * finds the previous packet still outstanding leaves the phase as it is, and the callback tries
 * again shortly after.
 */
#include "protocol/slt_nrf24l01.h"

#include <array>
#include <cstring>

#include "hal/clock.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 13;
constexpr uint8_t NUM_HOPS = 15;
constexpr uint8_t PACKET_V1 = 7;
constexpr uint8_t PACKET_FULL = 11;
constexpr uint8_t BIND_CHANNEL = 80;
constexpr uint32_t FRAMES_PER_ANNOUNCEMENT = 100;
constexpr uint8_t CALIB_MAX = 250;
// Reads of STATUS a send waits for the previous packet before it tries again
// on the next call: a chip that never reports "sent" cannot hold the tick.
constexpr int STATUS_POLLS = 50;
constexpr uint16_t RETRY_DELAY = 100;
constexpr uint8_t bind_addr[4] = {0x7E, 0xB8, 0x63, 0xA9};

enum Format : int16_t { V1 = 0, V2 = 1, Q100 = 2, Q200 = 3, MR100 = 4 };

const char* const slt_opts[] = {"Format", "V1", "V2", "Q100", "Q200", "MR100", nullptr, nullptr};

// Phases of the frame: build, three sends, then now and again the
// announcement (11 bytes, then 4).
enum Phase : uint8_t { BUILD = 0, SEND1 = 1, SEND2 = 2, SEND3 = 3, BIND_LONG = 4, BIND_SHORT = 5 };

// Times in microseconds from one phase to the next. An announcement fits into the gap that
// last_send otherwise fills, so the frame length stays the same: 1000 + 18000 = 19000 for V1, and
// 6507 + 2112 + 4111 = 12730 for the others. Change these values together.
struct Delays {
    uint16_t build, send, last_send, before_bind, bind_long, bind_short;
};
constexpr Delays delays_v1 = {1000, 1000, 19000, 1000, 2112, 18000};
constexpr Delays delays_other = {1000, 2042, 12730, 6507, 2112, 4111};

uint8_t packet[PACKET_FULL];
uint8_t rf_channels[NUM_HOPS];
uint8_t rf_ch_num;
uint8_t tx_id[4];
// A packet was handed to the chip and its "sent" flag has not been seen yet.
bool packet_sent;
uint32_t packet_count;
uint8_t tx_power;
uint8_t phase;
uint8_t calib_counter;

Format format() { return static_cast<Format>(PROTO_ListOption(0, MR100 + 1)); }
const Delays& delays() { return format() == V1 ? delays_v1 : delays_other; }
uint8_t packet_len() { return format() == V1 ? PACKET_V1 : PACKET_FULL; }

bool on(int ch) { return Channels[ch] > 0; }

// Channel ch (0-based) limited to +-100 %; a channel the model does not
// carry reads as centred.
int32_t convert_channel(int ch) {
    if (ch >= PROTO_NumChannels(MAX_CHANNELS)) return 0;
    return PROTO_Clamp(Channels[ch], CHAN_MIN_VALUE, CHAN_MAX_VALUE);
}
// Gives a 10-bit value: 10000 becomes 511 + 512 = 1023, 0 becomes 512 and -10000 becomes 1.
uint16_t stick_word(int ch) { return static_cast<uint16_t>(convert_channel(ch) * 1023 / 20000 + 512); }
uint8_t aux_byte(int ch) { return static_cast<uint8_t>(convert_channel(ch) * 255 / 20000 + 128); }

uint8_t switch_bits() {
    struct Bit {
        uint8_t channel, bit;
    };
    // Channels here count from 0. The Q100 table also serves MR100.
    static constexpr Bit q100[] = {{8, 0x20}, {9, 0x04}, {10, 0x02}, {11, 0x01}};
    static constexpr Bit q200[] = {{8, 0x20}, {9, 0x08}, {10, 0x10}, {11, 0x04}};
    uint8_t b = 0;
    for (const Bit& s : format() == Q200 ? std::span<const Bit>(q200) : std::span<const Bit>(q100))
        if (on(s.channel)) b |= s.bit;
    return b;
}

void build_packet() {
    const std::array<uint16_t, 4> w = {stick_word(0), stick_word(1), stick_word(2), stick_word(3)};
    PROTO_Pack10x4(w, std::span<uint8_t, 5>(packet, 5));
    packet[5] = aux_byte(4);
    const Format f = format();
    packet[6] = (f == Q100 || f == MR100 || f == Q200) ? switch_bits() : aux_byte(5);
    if (f != V1) {
        packet[7] = aux_byte(6);
        packet[8] = aux_byte(7);
        packet[9] = 0xAA;
        packet[10] = 0x00;
        // While the switch is on, calib_counter counts frames and byte 10 is 0x20 for the six
        // frames that see 20 to 25. The count stops at CALIB_MAX, as wrapping round would send the
        // pulse again; switching off rearms it.
        if ((f == Q100 || f == Q200) && on(12)) {
            packet[9] = 0x77;
            if (calib_counter >= 20 && calib_counter <= 25) packet[10] = 0x20;
            if (calib_counter < CALIB_MAX) calib_counter++;
        } else {
            calib_counter = 0;
        }
    }
    // Set once per frame, so all three sends use this channel; it also replaces the bind channel
    // after an announcement.
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channels[rf_ch_num]);
    rf_ch_num = static_cast<uint8_t>((rf_ch_num + 1) % NUM_HOPS);
}

// The previous packet has left (or no packet is outstanding).
bool wait_sent() {
    if (!packet_sent) return true;
    for (int i = 0; i < STATUS_POLLS; i++) {
        if (NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_TX_DS) {
            packet_sent = false;
            return true;
        }
    }
    return false;
}

bool send_data(uint8_t len) {
    if (!wait_sent()) return false;
    NRF24L01_FlushTx();
    // Writing ones clears the interrupt flags. A "sent" flag left from the last packet would make
    // wait_sent report the new one as gone at once.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WritePayload(packet, len);
    packet_sent = true;
    return true;
}

bool send_bind_packet(uint8_t len) {
    // The previous packet must have left before the power, address and channel change under it.
    if (!wait_sent()) return false;
    NRF24L01_SetPower(0);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bind_addr, 4);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
    // Overwrites the first four bytes; the long announcement sends whatever the last frame left in
    // the other seven.
    std::memcpy(packet, tx_id, 4);
    // Cannot fail here, since the wait above has already cleared packet_sent.
    send_data(len);
    // The announcement leaves at the lowest power before the data address
    // comes back; a chip that never reports it is left to the next send.
    wait_sent();
    NRF24L01_SetPower(tx_power);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, tx_id, 4);
    return true;
}

void check_tx_power() {
    if (tx_power == static_cast<uint8_t>(Model.tx_power)) return;
    tx_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_SetPower(tx_power);
}

uint16_t slt_callback() {
    const Delays& d = delays();
    switch (phase) {
        case BUILD:
            build_packet();
            phase = SEND1;
            return d.build;
        case SEND1:
        case SEND2:
            if (!send_data(packet_len())) return RETRY_DELAY;
            phase++;
            return d.send;
        case SEND3:
            if (!send_data(packet_len())) return RETRY_DELAY;
            // Counts frames, not packets: it moves on once per three sends.
            if (++packet_count >= FRAMES_PER_ANNOUNCEMENT) {
                packet_count = 0;
                // V1 leaves out the long announcement here, though the one at the start has both
                // parts.
                phase = format() == V1 ? BIND_SHORT : BIND_LONG;
                return d.before_bind;
            }
            check_tx_power();
            phase = BUILD;
            return d.last_send;
        case BIND_LONG:
            if (!send_bind_packet(PACKET_FULL)) return RETRY_DELAY;
            phase = BIND_SHORT;
            return d.bind_long;
        default:
            if (!send_bind_packet(4)) return RETRY_DELAY;
            phase = BUILD;
            return d.bind_short;
    }
}

void chip_setup() {
    static constexpr uint8_t rx_v1[4] = {0xC3, 0xC3, 0xAA, 0x55};
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    // 0x02 selects 4-byte addresses, the length of tx_id and bind_addr.
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x02);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, 0x04);
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, format() == V1 ? rx_v1 : bind_addr, 4);
    NRF24L01_FlushRx();
}

void set_tx_id(uint32_t id) {
    PROTO_IdBytesMsbFirst(id, tx_id);
    const bool q200 = format() == Q200;
    // Fixed before the hop list is computed, because the list depends on these bytes.
    if (q200) {
        tx_id[0] = 1;
        tx_id[1] = 2;
    }
    SLT_HopChannels(tx_id, q200 ? 45 : 80, rf_channels);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, tx_id, 4);
}

void initialize(bool) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    packet_count = 0;
    calib_counter = 0;
    // The first announcement sends 11 bytes before a frame has been built, so the other seven must
    // be 0.
    std::memset(packet, 0, sizeof packet);
    chip_setup();
    phase = BIND_LONG;  // every start begins with the announcement
    set_tx_id(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4));
    NRF24L01_FlushTx();
    packet_sent = false;
    rf_ch_num = 0;
    NRF24L01_SetTxRxMode(MODE_TX);
    // Adds the power-up bit to the 0x0C written in chip_setup; the first callback follows 50 ms
    // later.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
    CLOCK_StartTimer(50000, slt_callback);
}
}  // namespace

// Each identifier byte, with the low bits of the next, gives four 6-bit windows plus a base of 3
// or 16, so candidates lie between 3 and 79. Bytes 0x01 and 0x02 give 4, 3, 35 and 11. Of the 16
// candidates the first 15 are used.
void SLT_HopChannels(std::span<const uint8_t, 4> id, uint8_t limit, std::span<uint8_t, 15> out) {
    uint8_t ch[16];
    for (int i = 0; i < 4; i++) {
        const uint8_t t = id[i], u = id[(i + 1) % 4];
        const uint8_t base = i <= 1 ? 3 : 16;
        ch[4 * i] = static_cast<uint8_t>((t & 0x3F) + base);
        ch[4 * i + 1] = static_cast<uint8_t>((t >> 2) + base);
        ch[4 * i + 2] = static_cast<uint8_t>((t >> 4) + (u & 0x03) * 16 + base);
        ch[4 * i + 3] = static_cast<uint8_t>((t >> 6) + (u & 0x0F) * 4 + base);
    }
    const bool q200 = limit != 80;
    auto taken = [&](uint8_t c, int j) {
        for (int k = 0; k < j; k++)
            if (ch[k] == c) return true;
        return false;
    };
    // Wraps within 3 to limit - 1: with limit 80, 75 goes to 82 and then 5. An orbit has 11
    // channels for limit 80 and 6 for limit 45, fewer than the 15 hops, so it can fill up.
    auto step = [&](uint8_t c) {
        c = static_cast<uint8_t>(c + 7);
        return c >= limit ? static_cast<uint8_t>(c - limit + 3) : c;
    };
    for (int j = 0; j < NUM_HOPS; j++) {
        // One subtraction is enough: the highest candidate, 79, becomes 37.
        if (q200 && ch[j] >= limit) ch[j] = static_cast<uint8_t>(ch[j] - limit + 3);
        // Adding 7 walks an orbit of the channels; when every channel of it is
        // taken, the lowest free channel from 3 up is used instead.
        const uint8_t start = ch[j];
        for (int n = 0; taken(ch[j], j); n++) {
            ch[j] = step(ch[j]);
            if (ch[j] == start || n > 255) {
                // At most 14 channels are taken by now, so the search ends at 17 or below, within
                // both limits.
                uint8_t c = 3;
                while (taken(c, j)) c++;
                ch[j] = c;
                break;
            }
        }
    }
    std::memcpy(out.data(), ch, NUM_HOPS);
}

constexpr ProtoDesc SLT_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = slt_opts,
    .autobind = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t SLT_Cmds(ProtoCommand cmd) { return PROTO_Command(SLT_Desc, cmd); }
