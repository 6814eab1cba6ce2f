/*
 * Sends the sticks and switches of the model as 21-byte packets, one per timer call, over sixteen
 * hop channels derived from the transmitter ID. The start routine brings up the chip, then builds
 * the ID, then the hop table that depends on it, and starts the timer. The callback first spends
 * any bind packets on a fixed channel and afterwards walks the hop table. The WLToys option is
 * read live while packets are built, but its CX20 register values and hop changes are applied only
 * at a start.
 */
#include "protocol/flysky_a7105.h"

#include <cstring>

#include "core/crc.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/a7105.h"
#include "protocol/a7105_calibrate.h"
#include "protocol/channel_scale.h"
#include "protocol/proto_desc.h"

namespace {
// Eight channels travel as 16-bit words; channels 9 to 12 exist only as switch bits in the V6x6
// variant.
constexpr int MAX_CHANNELS = 12;
// One type byte, four ID bytes and eight words of two bytes.
constexpr int PACKET_SIZE = 21;
constexpr int PACKET_WORDS = 8;
constexpr int NUM_HOPS = 16;
constexpr uint16_t PERIOD_US = 1510;
constexpr uint16_t PERIOD_CX20_US = 3984;
constexpr uint16_t FIRST_CALL_US = 2400;
constexpr int BIND_PACKETS = 3;
constexpr uint8_t BIND_CHANNEL = 1;

// clang-format off
const char* const flysky_opts[] = {
    "WLToys ext.", "Off", "V9x9", "V6x6", "V912", "CX20", nullptr,
    "Freq Tune",   "-300", "300", "655361", nullptr,
    nullptr,
};
// clang-format on

// Registers 0x00..0x32; 0xFF leaves a register alone.
// clang-format off
constexpr uint8_t A7105_regs[] = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50,
    0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F,
    0x13, 0xC3, 0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00,
    0x01, 0x0F, 0xFF,
};
// clang-format on
static_assert(sizeof A7105_regs == 0x33);

constexpr uint8_t tx_channels[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57}, {0x84, 0x13, 0x65, 0x72},
    {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52}, {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};

constexpr uint8_t v912_seq[10] = {0x14, 0x31, 0x40, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49, 0x49};

uint8_t packet[PACKET_SIZE];
uint8_t hopping_frequency[NUM_HOPS];
uint8_t hopping_frequency_no;
uint32_t id;
int bind_counter;
uint8_t v912_counter;
uint8_t tx_power;
int16_t freq_offset;

int16_t wltoys() { return Model.protocol_opts[FLYSKY_OPT_WLTOYS]; }
bool cx20() { return wltoys() == WLTOYS_CX20; }
uint16_t period() { return cx20() ? PERIOD_CX20_US : PERIOD_US; }
bool on(int ch) { return Channels[ch - 1] > 0; }

// Returns false when calibration fails, and the caller then resets the chip and tries again. The
// CX20 replacements are made before the 0xFF test, on the table value just read.
bool flysky_init() {
    A7105_WriteID(0x5475C52A);
    for (uint8_t reg = 0; reg < sizeof A7105_regs; reg++) {
        uint8_t v = A7105_regs[reg];
        if (cx20()) {
            if (reg == 0x0E) v = 0x01;
            if (reg == 0x1F) v = 0x1F;
            if (reg == 0x20) v = 0x1E;
        }
        if (v != 0xFF) A7105_WriteReg(reg, v);
    }
    A7105_Strobe(A7105_STANDBY);
    if (!A7105_CalibrateIfAndVco()) return false;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x08);
    A7105_SetTxRxMode(MODE_TX);
    tx_power = static_cast<uint8_t>(Model.tx_power);
    A7105_SetPower(tx_power);
    A7105_Strobe(A7105_STANDBY);
    return true;
}

// A second hex digit above 9 is lowered by 7, so 0x12B4 becomes 0x1244 and the digit ends up
// between 3 and 8. build_hops subtracts this digit from each channel; with at most 9 taken from a
// base of at least 10, the result stays at 1 or more.
void build_id() {
    if (Model.fixed_id) {
        id = static_cast<uint32_t>(Model.fixed_id);
    } else {
        id = (Crc(&Model, sizeof Model) + Crc(&Transmitter, sizeof Transmitter)) % 999999;
    }
    // Receivers take a decimal-looking second digit only.
    if (((id >> 4) & 0x0F) > 9) id -= 0x70;
}

// Each table byte yields four channels: high digit, high digit plus 80, low digit, low digit plus
// 80, with digits counted in tens. For an ID ending in 0x32 the row is 1 and its first byte 0x18
// gives 10, 90, 80, 160, less 3: 7, 87, 77, 157. An odd ID uses the same row but fills the table
// backwards.
void build_hops() {
    const uint8_t n = id & 0x0F;
    const uint8_t h = (id >> 4) & 0x0F;
    for (int i = 0; i < NUM_HOPS; i++) {
        const uint8_t d = tx_channels[n >> 1][i / 4];
        int c = ((i & 2) ? (d & 0x0F) : (d >> 4)) * 10;
        if (i & 1) c += 80;
        // CX20 moves the two outermost base channels inwards before h is taken off: with h = 2,
        // 160 becomes 55 and then 53.
        if (cx20()) {
            if (c == 10)
                c = 65;
            else if (c == 160)
                c = h <= 3 ? 55 : h <= 8 ? 45 : 41;
        }
        hopping_frequency[(id & 1) ? 15 - i : i] = static_cast<uint8_t>(c - h);
    }
}

void put_word(int at, uint16_t v) {
    packet[at] = static_cast<uint8_t>(v);
    packet[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The switches share the high bytes of the third and fourth words. A value such as 1994 is 0x07CA,
// so the upper bits of that byte are free for them.
void add_v9x9() {
    if (on(5)) packet[12] |= 0x20;
    if (on(6)) packet[10] |= 0x40;
    if (on(7)) packet[10] |= 0x80;
    if (on(8)) packet[12] |= 0x10;
}

// Bytes 13 to 20, the last four channel words, are replaced by flags and a constant tail. Channels
// 9 to 12 count only when the model has that many.
void add_v6x6() {
    packet[13] = 0x03;
    packet[14] = 0x00;
    if (on(5)) packet[14] |= 0x40;
    if (on(6)) packet[14] |= 0x80;
    if (on(7)) packet[14] |= 0x10;
    if (on(8)) packet[14] |= 0x01;
    const int count = Model.num_channels;
    if (count > 8 && on(9)) {
        packet[13] |= 0x80;
        packet[14] |= 0x20;
    }
    if (count > 9 && on(10)) packet[14] |= 0x08;
    if (count > 10 && on(11)) packet[14] |= 0x04;
    if (count > 11 && on(12)) packet[14] |= 0x02;
    constexpr uint8_t tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02};
    std::memcpy(&packet[15], tail, sizeof tail);
}

void add_v912() {
    // The counter steps before it is used, so the first packet after a start takes entry 1. The 2
    // in byte 18 appears once in ten packets, together with entry 0.
    v912_counter = static_cast<uint8_t>((v912_counter + 1) % 10);
    packet[12] |= 0x20;
    packet[13] = 0;
    packet[14] = 0;
    if (on(5)) packet[14] |= 0x80;
    if (on(6)) packet[14] |= 0x40;
    packet[15] = 0x27;
    packet[16] = 0x03;
    packet[17] = v912_seq[v912_counter];
    packet[18] = v912_counter == 0 ? 2 : 0;
    packet[19] = 0;
    packet[20] = 0;
}

void build_packet(bool bind) {
    packet[0] = bind ? 0xAA : 0x55;
    for (int i = 0; i < 4; i++) packet[1 + i] = static_cast<uint8_t>(id >> (8 * i));
    const int count = PROTO_NumChannels(PACKET_WORDS);
    for (int i = 0; i < PACKET_WORDS; i++) {
        int32_t v = 0;
        if (i < count) {
            v = PROTO_ScaleChannel(Channels[i], 1497, 497);
            // Mirrors the second channel around 1500, so 1994 becomes 1006.
            if (cx20() && i == 1) v = 3000 - v;
        }
        // The clamp comes before the narrowing, so a negative value becomes 0 instead of wrapping
        // to a large word.
        put_word(5 + 2 * i, static_cast<uint16_t>(PROTO_Clamp(v, 0, 0xFFFF)));
    }
    // The variants overwrite or OR into the channel words, so they have to come after the loop
    // that rewrites those bytes.
    switch (wltoys()) {
        case WLTOYS_V9X9: add_v9x9(); break;
        case WLTOYS_V6X6: add_v6x6(); break;
        case WLTOYS_V912: add_v912(); break;
        case WLTOYS_CX20:
            packet[19] = 0;
            // The low four bits of the hop number go into the upper half: step 5 gives 0x5A, on
            // the packet sent on entry 5.
            packet[20] = static_cast<uint8_t>(hopping_frequency_no << 4 | 0x0A);
            break;
        default: break;
    }
}

uint16_t flysky_cb() {
    A7105_FollowPower(tx_power);
    A7105_FollowFreqTune(freq_offset, Model.protocol_opts[FLYSKY_OPT_FREQ_TUNE]);
    if (bind_counter > 0) {
        build_packet(true);
        A7105_WriteData(packet, PACKET_SIZE, BIND_CHANNEL);
        if (--bind_counter == 0) PROTOCOL_SetBindState(0);
    } else {
        build_packet(false);
        // The counter is a byte and wraps at 256, a multiple of 16, so the hop order continues
        // unbroken.
        A7105_WriteData(packet, PACKET_SIZE, hopping_frequency[hopping_frequency_no & 15]);
        hopping_frequency_no++;
    }
    return period();
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    // There is no limit on the attempts, so the watchdog is reset in each round.
    do {
        CLOCK_ResetWatchdog();
        A7105_Reset();
    } while (!flysky_init());
    freq_offset = 0;
    build_id();
    build_hops();
    hopping_frequency_no = 0;
    v912_counter = 0;
    bind_counter = 0;
    // Without a fixed ID each start binds, even when the caller did not ask for it.
    if (bind || !Model.fixed_id) {
        bind_counter = BIND_PACKETS;
        PROTOCOL_SetBindState(static_cast<uint32_t>(period()) * 160 / 64);
    }
    CLOCK_StartTimer(FIRST_CALL_US, flysky_cb);
}
}  // namespace

namespace {
// Reports the ID as sent, after build_id has adjusted its second digit.
uint32_t own_id() { return id; }
}  // namespace

constexpr ProtoDesc FLYSKY_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 8,
    .options = flysky_opts,
    .autobind = ProtoRule::NoFixedId,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Never,
    .telemetry_kind = 0,
    .id = ProtoIdKind::Own,
    .chip = ProtoChip::A7105,
    .start = initialize,
    .own_id = own_id,
};

intptr_t FLYSKY_Cmds(ProtoCommand cmd) { return PROTO_Command(FLYSKY_Desc, cmd); }
