// The WK2801, WK2601 and WK2401 receivers on the CYRF6936: one handler, a
// 16-byte packet every 2.8 ms on three scanned channels, three channel
// encodings, binding by repeated bind packets and, for WK2801, fail-safe
// beacons between the data packets.
#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"

namespace {
constexpr uint32_t BIND_MSEC = 8344;
constexpr uint16_t BIND_PACKETS = 3;
// Divisible by both 3 and 4, so the wrap from 11 to 0 breaks neither the three-frame cycle of the
// WK2601 nor the channel change after four packets.
constexpr uint8_t NUM_PKT = 12;

constexpr uint8_t sopcodes[8] = {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49};
// Beacon slot to index in Model.limits. Slots 0 and 2 are swapped, the rest map to themselves.
constexpr uint8_t fail_map[8] = {2, 1, 0, 3, 4, 5, 6, 7};
constexpr uint8_t init_2801[5] = {0xC5, 0x34, 0x60, 0x00, 0x25};
constexpr uint8_t init_2601[5] = {0xB9, 0x45, 0xB0, 0xF1, 0x3A};
constexpr uint8_t init_2401[5] = {0xA5, 0x23, 0xD0, 0xF0, 0x00};

enum Wk2601Option : int { OPT_CHAN_MODE = 0, OPT_COL_INV = 1, OPT_COL_LIMIT = 2 };
enum ChanMode : int16_t { MODE_5P1 = 0, MODE_HELI = 1, MODE_6P1 = 2 };

// clang-format off
const char* const wk2601_opts[] = {
    "Chan mode", "5+1",      "Heli",     "6+1", nullptr,
    "COL Inv",   "Normal",   "Inverted", nullptr,
    "COL Limit", "-100",     "100",      nullptr,
    nullptr,
};
// clang-format on

uint8_t packet[16];
// 0 when the next callback builds and sends a packet, 1 when it waits for the end of that
// transmission.
uint8_t txState;
// Used for WK2801 only: 0 sends bind packets, 1 to 7 data packets, 8 a beacon, then back to 1.
uint32_t state;
// Counts the bind packets left. For a WK2801 with a fixed id it instead counts beacons that carry
// the bind mark.
uint16_t bind_counter;
uint32_t fixed_id;
uint8_t radio_ch[3];
uint8_t radio_ch_ptr;
uint8_t pkt_num;
uint8_t last_beacon;

bool is(int protocol) { return Model.protocol == protocol; }
int max_channels() { return is(PROTOCOL_WK2801) ? 8 : is(PROTOCOL_WK2601) ? 7 : 4; }

// centre + value * scale / 10000, limited to centre +- range.
int32_t get_channel(int ch, int32_t scale, int32_t centre, int32_t range) {
    // With centre 0 and scale 400, a channel value of 10000 gives 400. The range is wider than
    // that so that larger values still pass before the limit cuts in.
    return PROTO_ScaleChannelClamped(PROTO_ChannelOrZero(ch, PROTO_NumChannels(max_channels())), centre,
                                     scale, centre - range, centre + range);
}
int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

void cyrf_init() {
    // CYRF_TX_LENGTH is 0x10, 16 bytes, and has to agree with the size of packet.
    static constexpr uint8_t regs[][2] = {
        {CYRF_RX_CFG, 0x4A},        {CYRF_PWR_CTRL, 0x00},        {CYRF_XTAL_CTRL, 0xC0},
        {CYRF_IO_CFG, 0x04},        {CYRF_XACT_CFG, 0x2C},        {CYRF_FRAMING_CFG, 0xEE},
        {CYRF_TX_OFFSET_LSB, 0x55}, {CYRF_TX_OFFSET_MSB, 0x05},   {CYRF_MODE_OVERRIDE, 0x18},
        {CYRF_AUTO_CAL_TIME, 0x3C}, {CYRF_AUTO_CAL_OFFSET, 0x14}, {CYRF_RX_OVERRIDE, 0x90},
        {CYRF_TX_OVERRIDE, 0x00},   {CYRF_TX_LENGTH, 0x10},       {CYRF_XACT_CFG, 0x2C},
        {CYRF_CLK_EN, 0x02},        {CYRF_CLK_OVERRIDE, 0x02},
    };
    CYRF_WriteRegister(CYRF_TX_CFG, static_cast<uint8_t>(Model.tx_power | 0x28));
    CYRF_WriteRegisterList(regs);
    CYRF_ConfigSOPCode(sopcodes);
    // Bit 2 of CYRF_XACT_CFG is cleared while the two registers below are written and set again
    // afterwards, so these four writes belong together in this order.
    CYRF_WriteRegister(CYRF_XACT_CFG, 0x28);
    CYRF_WriteRegister(CYRF_RX_OVERRIDE, 0x10);
    CYRF_WriteRegister(CYRF_GPIO_CTRL, 0x20);
    CYRF_WriteRegister(CYRF_XACT_CFG, 0x2C);
}

// The model's fixed id spread over the 20 bits the receivers take.
uint32_t id_from_model() {
    // Bits 8 to 17 move up by two, bits 18 and 19 drop into the gap at 8 and 9, and the low byte
    // stays. For example 0x12345 becomes 0x48C45. Higher bits of the model's id are ignored.
    const uint32_t f = static_cast<uint32_t>(Model.fixed_id);
    return ((f << 2) & 0xFFC00) | ((f >> 10) & 0x300) | (f & 0xFF);
}

// Covers bytes 0 to 13 and so has to run last, after the id and byte 13 are in place. Both check
// bytes start from the same init value.
void add_pkt_crc(uint8_t init) {
    const std::span<const uint8_t> body{packet, 14};
    packet[14] = PROTO_Xor8(body, init);
    packet[15] = PROTO_Sum8(body, init);
}

// Bytes 10 to 12 take 20 id bits, with pkt_num in the low nibble of byte 12, where its maximum of
// 11 fits. Id 0x48C45 with packet 5 gives 0x45, 0x8C, 0x45. A WK2401 keeps only id bits 1 to 3 in
// the low byte and uses the high nibble to tell bind (1) from data (0xE).
void put_id(bool bind) {
    uint8_t low = static_cast<uint8_t>(fixed_id);
    if (is(PROTOCOL_WK2401)) low = static_cast<uint8_t>((fixed_id & 0x0E) | (bind ? 0x10 : 0xE0));
    packet[10] = low;
    packet[11] = static_cast<uint8_t>(fixed_id >> 8);
    packet[12] = static_cast<uint8_t>(((fixed_id >> 12) & 0xF0) | pkt_num);
}

// The template t supplies bytes 0, 1, 4 and 13 and, as its last entry, the start value of the
// check bytes. The three hop channels travel in bytes 2, 3 and 5.
void build_bind(const uint8_t (&t)[5]) {
    std::memset(packet, 0, sizeof packet);
    packet[0] = t[0];
    packet[1] = t[1];
    packet[2] = radio_ch[0];
    packet[3] = radio_ch[1];
    packet[4] = t[2];
    packet[5] = radio_ch[2];
    packet[6] = 0xFF;
    packet[9] = 0x32;
    put_id(true);
    packet[13] = t[3];
    add_pkt_crc(t[4]);
}

void build_data_2801() {
    std::memset(packet, 0, sizeof packet);
    uint16_t high_bits = 0;
    for (int i = 0; i < 8; i++) {
        const int32_t v = get_channel(i, 400, 0, 1023);
        const int32_t m = magnitude(v);
        // Byte 4 is skipped because it holds the high bits of the first four channels; byte 9 does
        // the same for the last four.
        packet[i < 4 ? i : i + 1] = static_cast<uint8_t>(m);
        // Two high bits per channel, channel 0 topmost. A value of -300 on channel 0 has magnitude
        // 0x12C: 0x2C goes to byte 0, 0x40 into byte 4, and sign bit 0 is set in byte 13.
        high_bits = static_cast<uint16_t>(high_bits | (((m >> 8) & 0x03) << (14 - 2 * i)));
        if (v < 0) packet[13] = static_cast<uint8_t>(packet[13] | (1 << i));
    }
    packet[4] = static_cast<uint8_t>(high_bits >> 8);
    packet[9] = static_cast<uint8_t>(high_bits);
    put_id(false);
    add_pkt_crc(0x25);
}

void build_beacon_2801() {
    std::memset(packet, 0, sizeof packet);
    // Flipped before use, so after a start the first beacon describes limits 4 to 7 and the second
    // limits 0 to 3.
    last_beacon ^= 1;
    for (int i = 0; i < 4; i++) {
        const Limit& l = Model.limits[fail_map[4 * last_beacon + i]];
        if (l.flags & CH_FAILSAFE_EN) {
            // Shifts the signed fail-safe value into a byte: -100 is sent as 28. A channel without
            // fail-safe leaves both its byte and its flag in byte 0 at zero.
            packet[i + 1] = static_cast<uint8_t>(PROTO_Clamp(int32_t{l.failsafe} + 128, 0, 255));
            packet[0] = static_cast<uint8_t>(packet[0] | (1 << i));
        }
    }
    // The fourth slot was written to byte 4 by the loop and has to move before the group number
    // overwrites it.
    packet[5] = packet[4];
    packet[4] = static_cast<uint8_t>(last_beacon << 6);
    packet[6] = radio_ch[0];
    packet[7] = radio_ch[1];
    packet[8] = radio_ch[2];
    // Three cases: no fixed id, fixed id with a re-bind pending (0xE4), fixed id in normal running
    // (0x1B). bind_counter is read here before build_packet counts it down.
    packet[9] = Model.fixed_id ? (bind_counter ? 0xE4 : 0x1B) : 0x99;
    put_id(false);
    packet[13] = 0;
    add_pkt_crc(0x1C);
}

// The throttle curve of the "6+1" mode: the byte T and the pitch value X.
struct SixPlusOne {
    int32_t t_byte;
    int32_t x;
    bool negative;
};
// Takes -1000 to 1000. Up to a magnitude of 779 only x moves and t_byte rests at 218; from 780 x
// is pinned and t_byte climbs, from 218 at 780 to 511 at 1000. Zero counts as negative, so x is 0
// at centre but 1022 at +1.
SixPlusOne six_plus_one(int32_t t) {
    const bool negative = t <= 0;
    const int32_t s = negative ? -t : t;
    SixPlusOne r{218, 0, negative};
    if (s > 779) {
        r.t_byte = PROTO_Clamp((293 * int64_t{s} - 228540) / 220 + 218, 0, 511);
        r.x = negative ? 1023 : 0;
    } else {
        r.x = negative ? 1023 * s / 780 : 1023 - 1023 * s / 780;
    }
    return r;
}

void build_data_2601() {
    std::memset(packet, 0, sizeof packet);
    const int frame = pkt_num % 3;
    for (int i = 0; i < 4; i++) {
        const int32_t v = get_channel(i, 400, 0, 511);
        const int32_t m = magnitude(v);
        packet[i] = static_cast<uint8_t>(m);
        // Sign and ninth magnitude bit, packed from the top of byte 4. The limit of 511 keeps the
        // magnitude within nine bits: -300 on channel 0 gives 0x2C in byte 0 and 0xC0 here.
        const int pair = ((v < 0 ? 1 : 0) << 1) | ((m >> 8) & 1);
        packet[4] = static_cast<uint8_t>(packet[4] | (pair << (6 - 2 * i)));
    }
    // Two 10-bit values whose meaning depends on frame. Whatever the switch leaves alone goes out
    // as set here, for instance 512 for both in frame 2 of "5+1".
    int32_t a = 512, b = 512;
    if (frame == 0) {
        a = get_channel(6, 512, 512, 512);
        b = 0;
    }
    switch (Model.protocol_opts[OPT_CHAN_MODE]) {
        case MODE_HELI: {
            const int32_t g = get_channel(5, 1024, 0, 1024);
            if (frame == 1) {
                a = magnitude(g);
                b = 1024 + Model.protocol_opts[OPT_COL_LIMIT] * 1024 / 100;
            }
            packet[7] = Model.protocol_opts[OPT_COL_INV] == 1 ? 0x04 : 0;
            packet[8] = g >= 0 ? 0x02 : 0;
            break;
        }
        case MODE_6P1: {
            const SixPlusOne t = six_plus_one(get_channel(2, 1000, 0, 1000));
            packet[2] = static_cast<uint8_t>(t.t_byte);
            // Replaces the sign and high bit that the loop stored for channel 2. The curve's sign
            // travels in bit 5 of byte 7 instead.
            packet[4] = static_cast<uint8_t>((packet[4] & ~0x0C) | (((t.t_byte >> 8) & 1) << 2));
            const int32_t g = get_channel(5, 1024, 0, 1024);
            const int32_t gm = magnitude(g);
            if (frame == 1) {
                a = 0;
                // Takes off up to 16 % as t_byte rises from 218 to 511: a magnitude of 1000 falls
                // to 840 at the top.
                b = t.t_byte <= 218 ? gm : gm - 16 * gm * (t.t_byte - 218) / 29300;
            } else if (frame == 2) {
                a = t.x;
                b = 512;
            }
            packet[7] = static_cast<uint8_t>((t.negative ? 1 << 5 : 0) | (g < 0 ? 1 << 2 : 0));
            packet[8] = 0;
            break;
        }
        default:  // "5+1"
            if (frame == 1) b = 0;
            packet[7] = packet[8] = 0;
            break;
    }
    // Full deflection gives 512 + 512 = 1024, whose low ten bits are all zero. Without the limit
    // it would be sent as 0 instead of 1023.
    a = PROTO_Clamp(a, 0, 1023);
    b = PROTO_Clamp(b, 0, 1023);
    packet[5] = static_cast<uint8_t>(b);
    packet[6] = static_cast<uint8_t>(a);
    // Has to follow the switch, since each mode assigns byte 8 outright and would wipe this bit.
    if (get_channel(4, 400, 0, 511) > 0) packet[8] = static_cast<uint8_t>(packet[8] | 0x01);
    // High bits of b, high bits of a, a constant bit 2 and the frame number. With a = 512, b = 0
    // and frame 1 the byte is 0x25.
    packet[9] = static_cast<uint8_t>(((b >> 2) & 0xC0) | ((a >> 4) & 0x30) | 0x04 | frame);
    put_id(false);
    packet[13] = 0xFF;
    add_pkt_crc(0x3A);
}

void build_data_2401() {
    std::memset(packet, 0, sizeof packet);
    // Each channel takes two bytes; the gaps at 4 and 9 are for the high bits collected in
    // nibbles.
    constexpr int at[4] = {0, 2, 5, 7};
    uint16_t nibbles = 0;
    for (int i = 0; i < 4; i++) {
        const int32_t v = get_channel(i, 2048, 0, 2560);
        const int32_t m = magnitude(v);
        int32_t h = m >> 2, l = m & 3;
        if (h > 511) {
            // The coarse part stops at 511, and the excess, times four, goes into the fine part. A
            // value of 100 never gets here: it becomes h = 537 and l = 512, while -100 becomes 487
            // and 512.
            l = (h - 512) << 2;
            h = 511;
        }
        if (v >= 0) {
            h += 512;
            l += 512;
        } else {
            h = 512 - h;
            l = 512 - l;
        }
        // A 10-bit field: beyond +125 % the low part would reach 1024.
        h = PROTO_Clamp(h, 0, 1023);
        l = PROTO_Clamp(l, 0, 1023);
        packet[at[i]] = static_cast<uint8_t>(h);
        packet[at[i] + 1] = static_cast<uint8_t>(l);
        const int nib = (((h >> 8) & 3) << 2) | ((l >> 8) & 3);
        nibbles = static_cast<uint16_t>(nibbles | (nib << (12 - 4 * i)));
    }
    packet[4] = static_cast<uint8_t>(nibbles >> 8);
    packet[9] = static_cast<uint8_t>(nibbles);
    put_id(false);
    packet[13] = 0xF0;
    add_pkt_crc(0x00);
}

void end_binding() {
    bind_counter = 0;
    PROTOCOL_SetBindState(0);
}

// A bind packet while the counter lasts (or until the sticks move).
void bind_packet(const uint8_t (&t)[5]) {
    build_bind(t);
    // Callers enter only with a nonzero counter, as decrementing 0 would wrap to 65535. The packet
    // just built is still sent when binding ends here.
    if (--bind_counter == 0 || PROTOCOL_SticksMoved(0)) end_binding();
}

void build_packet() {
    if (is(PROTOCOL_WK2801)) {
        if (state == 0) {
            bind_packet(init_2801);
            if (bind_counter == 0) state = 1;
        } else if (state <= 7) {
            build_data_2801();
            state++;
        } else {
            build_beacon_2801();
            state = 1;
            // Counted after the beacon is built, so a count of 1 yields exactly one beacon with
            // the bind mark.
            if (bind_counter && --bind_counter == 0) PROTOCOL_SetBindState(0);
        }
    } else if (bind_counter) {
        bind_packet(is(PROTOCOL_WK2601) ? init_2601 : init_2401);
    } else if (is(PROTOCOL_WK2601)) {
        build_data_2601();
    } else {
        build_data_2401();
    }
    // Advanced before the packet is sent, so wk_cb already sees the number of the next one.
    pkt_num = static_cast<uint8_t>((pkt_num + 1) % NUM_PKT);
}

// Alternates between sending and waiting; the two delays, 1600 and 1200, add up to the 2800 us
// packet period.
uint16_t wk_cb() {
    if (txState == 0) {
        txState = 1;
        build_packet();
        CYRF_WriteDataPacket(packet);
        return 1600;
    }
    txState = 0;
    CYRF_WaitTxIrq(0x02, 21);
    // True after packets 3, 7 and 11, so each channel carries four packets in a row. Rewriting
    // CYRF_TX_CFG here lets a changed tx_power take effect at the next hop.
    if (pkt_num % 4 == 0) {
        radio_ch_ptr = static_cast<uint8_t>((radio_ch_ptr + 1) % 3);
        CYRF_ConfigRFChannel(radio_ch[radio_ch_ptr]);
        CYRF_WriteRegister(CYRF_TX_CFG, static_cast<uint8_t>(Model.tx_power | 0x28));
    }
    return 1200;
}

// The channel scan has to come before the id, because without a model fixed id the channels are
// mixed into it.
void initialize(bool) {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_SetTxRxMode(MODE_TX);
    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    radio_ch_ptr = 0;
    CYRF_ConfigRFChannel(radio_ch[0]);
    pkt_num = txState = last_beacon = 0;
    if (Model.fixed_id) {
        fixed_id = id_from_model();
    } else {
        uint8_t m[6];
        CYRF_GetMfgData(m);
        // Chip data mixed with the chosen channels, so the id can differ when the scan picks
        // others. Only its low 20 bits reach the packets.
        fixed_id = uint32_t(radio_ch[0] ^ m[0] ^ m[3]) << 16 | uint32_t(radio_ch[1] ^ m[1] ^ m[4]) << 8 |
                   uint32_t(radio_ch[2] ^ m[2] ^ m[5]);
    }
    if (is(PROTOCOL_WK2401)) fixed_id |= 1;
    // With a fixed id a WK2801 goes straight to data packets; the other cases begin with bind
    // packets.
    if (is(PROTOCOL_WK2801) && Model.fixed_id) {
        state = 1;
        bind_counter = 0;
    } else {
        state = 0;
        bind_counter = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_MSEC);
    }
    CYRF_ConfigRFChannel(radio_ch[radio_ch_ptr]);
    CLOCK_StartTimer(2800, wk_cb);
}

// WK2801 with a model fixed id re-binds by flagging the next beacon.
void short_rebind() {
    fixed_id = id_from_model();
    // Transmission continues on the same channels. The next beacon picks the count up, clears it
    // and ends the bind state.
    bind_counter = 1;
    PROTOCOL_SetBindState(BIND_MSEC);
}

// The three share one handler: the Cyrf6936, DEINIT and CHECK_MODULE
// answering 0 without touching the chip.
constexpr ProtoDesc wk_desc(uint8_t channels, uint8_t default_channels, ProtoRule autobind,
                            ProtoOptionTable options = nullptr) {
    return ProtoDesc{
        .max_channels = channels,
        .default_channels = default_channels,
        .options = options,
        .autobind = autobind,
        .chip = ProtoChip::Cyrf6936,
        .deinit = ProtoDeinit::NothingZero,
        .check_answers_zero = true,
        .start = initialize,
    };
}
}  // namespace

// The channel counts in these three rows have to agree with max_channels().
constexpr ProtoDesc WK2801_Desc = wk_desc(8, 8, ProtoRule::NoFixedId);
constexpr ProtoDesc WK2601_Desc = wk_desc(7, 6, ProtoRule::Always, wk2601_opts);
constexpr ProtoDesc WK2401_Desc = wk_desc(4, 4, ProtoRule::Always);

intptr_t WK2x01_Cmds(ProtoCommand cmd) {
    const ProtoDesc* d = PROTOCOL_Row(Model.protocol).desc;
    // A row belongs to this handler only if it starts through initialize; otherwise the WK2801 row
    // answers.
    if (!d || d->start != initialize) d = &WK2801_Desc;
    if (cmd == CMD_BIND) {
        if (is(PROTOCOL_WK2801) && Model.fixed_id) short_rebind();
        return 0;
    }
    return PROTO_Command(*d, cmd);
}
