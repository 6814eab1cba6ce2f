/*
 * Runs a two-way radio link in which a listening window follows each packet sent. The timer
 * callback alternates between a sending state and the same state with LISTENING set. Binding
 * repeats three packets until a receiver answers with its identifier, confirms with four more,
 * then goes over to data. There data_step sends the packet kind chosen on the previous turn, picks
 * the next kind and reads any answer. Both directions share the buffer packet, so a packet must be
 * written to the chip before an answer is read over it.
 */
#include "protocol/afhds2a_a7105.h"

#include <array>
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/a7105.h"
#include "protocol/a7105_calibrate.h"
#include "protocol/afhds2a_telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 14;
constexpr int TX_PACKET_SIZE = 38;
constexpr int RX_PACKET_SIZE = 51;
constexpr int NUM_HOPS = 16;
constexpr uint16_t SERVO_HZ_MIN = 50;
constexpr uint16_t SERVO_HZ_MAX = 400;
// One send and one listening window make an exchange of 3850 us.
constexpr uint16_t SEND_US = 1700;
constexpr uint16_t LISTEN_US = 2150;
constexpr uint8_t STROBE_RX = 0xC0;
// Added to a State value to mark its listening half; masking with 0x7F gives the plain state back.
constexpr uint8_t LISTENING = 0x80;

enum PacketType : uint8_t { PKT_STICKS = 0, PKT_SETTINGS = 1, PKT_FAILSAFE = 2 };
enum State : uint8_t { BIND1 = 0, BIND2 = 1, BIND3 = 2, BIND4 = 3, DATA = 4 };
enum Outputs : int16_t { PWM_IBUS = 0, PPM_IBUS = 1, PWM_SBUS = 2, PPM_SBUS = 3 };

// clang-format off
const char* const afhds2a_opts[] = {
    "Outputs",   "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS", nullptr,
    "Servo Hz",  "50",       "400",      "5",        nullptr,
    "LQI output", "None", "Ch5", "Ch6", "Ch7", "Ch8", "Ch9", "Ch10", "Ch11", "Ch12", "Ch13", "Ch14", nullptr,
    "Freq Tune", "-300",     "300",      "655361",   nullptr,
    "RX ID",     "-32768",   "32767",    "1",        nullptr,
    "RX ID2",    "-32768",   "32767",    "1",        nullptr,
    nullptr,
};
// clang-format on

// Registers 0x00..0x31; 0xFF leaves a register alone.
// clang-format off
constexpr uint8_t AFHDS2A_regs[] = {
    0xFF, 0x62, 0x00, 0x25, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3C, 0x05, 0x00, 0x50,
    0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x4F, 0x62, 0x80, 0xFF, 0xFF, 0x2A, 0x32, 0xC3, 0x1F,
    0x1E, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00,
    0x01, 0x0F,
};
// clang-format on

uint8_t packet[RX_PACKET_SIZE];
uint8_t txid[4];
uint8_t rxid[4];
uint8_t hopping_frequency[NUM_HOPS];
uint8_t packet_type;
uint32_t packet_count;
uint8_t bind_reply;
uint8_t state;
uint8_t channel;
uint8_t tx_power;
int16_t freq_offset;

int16_t opt(int n) { return Model.protocol_opts[n]; }

uint16_t servo_hz() {
    // Both sides of the comparisons widen to int, so a negative option counts as below 50 instead
    // of wrapping to a high rate.
    const int16_t hz = opt(AFHDS2A_OPT_SERVO_HZ);
    return (hz < SERVO_HZ_MIN || hz > SERVO_HZ_MAX) ? SERVO_HZ_MIN : static_cast<uint16_t>(hz);
}

void put_word(int at, uint16_t v) {
    packet[at] = static_cast<uint8_t>(v);
    packet[at + 1] = static_cast<uint8_t>(v >> 8);
}

bool afhds2a_init() {
    A7105_WriteID(0x5475C52A);
    A7105_WriteRegTable(AFHDS2A_regs);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(MODE_TX);

    if (!A7105_CalibrateIfAndVco()) return false;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x0A);

    A7105_SetTxRxMode(MODE_TX);
    // Power and tuning are remembered as they are applied, so the callback touches the chip again
    // only when the model's settings change.
    tx_power = static_cast<uint8_t>(Model.tx_power);
    A7105_SetPower(tx_power);
    freq_offset = opt(AFHDS2A_OPT_FREQ_TUNE);
    A7105_AdjustLOBaseFreq(freq_offset);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(MODE_TX);
    return true;
}

// Splits the channels 1..168 into 1..42, 43..85, 86..128 and 129..168.
int quarter(uint8_t c) { return c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3; }

void build_ids() {
    uint32_t s = PROTO_TxIdState(TXID_SEED_ALT, TXID_SERIAL | TXID_FIXED_ID, 4);
    for (uint8_t k = 0; k < 4; k++) {
        txid[k] = static_cast<uint8_t>(s);
        rand32_r(&s, k);
    }
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);

    std::array<int, 4> per_quarter{};
    uint32_t r = s;
    int n = 0;
    // Sixteen channels are needed and a quarter takes at most five. Three full quarters hold only
    // 15, so every quarter ends up with at least one.
    while (n < NUM_HOPS) {
        r = r * 0x0019660D + 0x3C6EF35F;
        const uint8_t c = static_cast<uint8_t>(((r >> (n % 32)) % 168) + 1);
        // The loop leaves s unchanged, so all channels share one parity, opposite to the lowest
        // bit of s: an even s gives odd channels.
        if ((c & 1) == (s & 1)) continue;
        // Only the first n entries are searched, as the later ones may still hold channels from an
        // earlier start.
        if (std::memchr(hopping_frequency, c, static_cast<size_t>(n))) continue;
        if (per_quarter[quarter(c)] >= 5) continue;
        per_quarter[quarter(c)]++;
        hopping_frequency[n++] = c;
    }
}

void put_header(uint8_t type, bool with_rxid) {
    packet[0] = type;
    std::memcpy(&packet[1], txid, 4);
    if (with_rxid)
        std::memcpy(&packet[5], rxid, 4);
    else
        std::memset(&packet[5], 0xFF, 4);
    packet[37] = 0;
}

uint16_t stick_word(int32_t value) {
    // A value of 10000 gives 500 and so the word 2000; 15000 gives 750 and is held at 2125. The
    // 64-bit product cannot overflow before the division.
    const int32_t v = static_cast<int32_t>(int64_t{value} * 500 / 10000);
    if (v > -626 && v < 626) return static_cast<uint16_t>(1500 + v);
    return v > 0 ? 2125 : 875;
}

void build_sticks() {
    put_header(0x58, true);
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < MAX_CHANNELS; i++) put_word(9 + 2 * i, i < count ? stick_word(Channels[i]) : 1500);
    const int16_t lqi_ch = opt(AFHDS2A_OPT_LQI_OUT);
    // Option 1 (Ch5) lands in bytes 17 and 18, option 10 (Ch14) in bytes 35 and 36, replacing the
    // stick word written above. A quality of 80 is sent as 1800.
    if (lqi_ch >= 1 && lqi_ch <= 10)
        // The link quality is a percentage; a value from the air outside it
        // must not wrap the servo word.
        put_word(9 + 2 * (lqi_ch + 3),
                 static_cast<uint16_t>(PROTO_Clamp(Telemetry.value[TELEM_FRSKY_LQI], 0, 100) * 10 + 1000));
}

void build_failsafe() {
    put_header(0x56, true);
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < MAX_CHANNELS; i++) {
        // The count is tested first, so limits are read only for channels in use. A failsafe of
        // 100 becomes 2000 and -100 becomes 1000; channels without one carry 0xFFFF.
        const bool on = i < count && (Model.limits[i].flags & CH_FAILSAFE_EN);
        put_word(9 + 2 * i, on ? static_cast<uint16_t>(Model.limits[i].failsafe * 5 + 1500) : 0xFFFF);
    }
}

void build_settings() {
    put_header(0xAA, true);
    const int16_t outputs = opt(AFHDS2A_OPT_OUTPUTS);
    packet[9] = 0xFD;
    packet[10] = 0xFF;
    put_word(11, servo_hz());
    packet[13] = (outputs == PPM_IBUS || outputs == PPM_SBUS) ? 1 : 0;
    packet[14] = 0;
    // Fills bytes 15..36 and so has to come before the fixed bytes 18..21 are written into that
    // range.
    std::memset(&packet[15], 0xFF, 22);
    packet[18] = 0x05;
    packet[19] = 0xDC;
    packet[20] = 0x05;
    packet[21] = (outputs == PWM_SBUS || outputs == PPM_SBUS) ? 0xDD : 0xDE;
}

void build_bind() {
    // Needs the plain state, without LISTENING. The receiver's identifier goes out only in BIND4;
    // the earlier packets carry 0xFF in its place.
    put_header(state == BIND1 ? 0xBB : 0xBC, state == BIND4);
    // Gives 1 for BIND1, 0 for BIND2, 1 for BIND3 and 2 for BIND4.
    packet[9] = state == BIND1 ? 1 : static_cast<uint8_t>(state - 1 > 2 ? 2 : state - 1);
    packet[10] = 0;
    if (state == BIND4)
        std::memset(&packet[11], 0xFF, NUM_HOPS);
    else
        std::memcpy(&packet[11], hopping_frequency, NUM_HOPS);
    // Covers bytes 27..36, so the two bytes that 0xBC packets set differently must follow it.
    std::memset(&packet[27], 0xFF, 10);
    if (packet[0] == 0xBC) {
        packet[27] = 0x01;
        packet[28] = 0x80;
    }
}

void send_bind() {
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(MODE_TX);
    build_bind();
    // Bind packets alternate between two fixed channels, following the lowest bit of packet_count.
    A7105_WriteData(packet, TX_PACKET_SIZE, (packet_count & 1) ? 0x0D : 0x8C);
}

void store_rxid() {
    // Bytes 0x12 and 0x34 are kept as 0x1234. A high byte of 0x80 or more makes the option
    // negative, which initialize undoes by casting to uint16_t before it splits the bytes.
    Model.protocol_opts[AFHDS2A_OPT_RX_ID] = static_cast<int16_t>(rxid[0] << 8 | rxid[1]);
    Model.protocol_opts[AFHDS2A_OPT_RX_ID2] = static_cast<int16_t>(rxid[2] << 8 | rxid[3]);
}

void bind_step() {
    send_bind();
    if (A7105_ReadReg(A7105_00_MODE) == 0x1B) {
        // The buffer still holds the bind packet just sent, whose byte 0 may itself be 0xBC.
        // Clearing it keeps that from passing for an answer.
        std::memset(packet, 0, sizeof packet);
        A7105_ReadPacket(packet, RX_PACKET_SIZE);
        if (packet[0] == 0xBC) {
            // The identifier is taken from each 0xBC answer, but only one with 1 in byte 9 ends
            // the search. BIND4 is therefore never reached without a received identifier.
            std::memcpy(rxid, &packet[5], 4);
            store_rxid();
            if (packet[9] == 1) state = BIND4;
        }
    }
    packet_count++;
}

void confirm_step() {
    send_bind();
    packet_count++;
    // True on the fourth confirmation packet, since bind_reply starts at 0.
    if (++bind_reply > 3) {
        packet_count = 0;
        channel = 1;
        state = DATA;
        PROTOCOL_SetBindState(0);
    }
}

void receive_answer() {
    if (A7105_ReadReg(A7105_00_MODE) & 0x60) return;
    uint8_t type = 0;
    // Reads just the type into a separate byte, so other answers are dropped without touching
    // packet.
    A7105_ReadPacket({&type, 1}, 1);
    if (type != AFHDS2A_TELEM_FIXED && type != AFHDS2A_TELEM_VARIABLE) return;
    std::memset(packet, 0, sizeof packet);
    const uint8_t got = A7105_ReadPacket(packet, RX_PACKET_SIZE);
    // Asks for a settings packet on the next turn. This overrides the kind data_step has just
    // chosen, so the choice must be made before this method runs.
    if (packet[9] == 0xFC)
        packet_type = PKT_SETTINGS;
    else
        AFHDS2A_ParseTelemetry({packet, got});
}

void data_step() {
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(MODE_TX);
    switch (packet_type) {
        case PKT_SETTINGS: build_settings(); break;
        case PKT_FAILSAFE: build_failsafe(); break;
        default: build_sticks(); break;
    }
    A7105_WriteData(packet, TX_PACKET_SIZE, hopping_frequency[channel]);
    channel = static_cast<uint8_t>((channel + 1) % NUM_HOPS);
    // Chooses the kind for the next call. At packet_count 0 sticks are sent and settings chosen,
    // so the second data packet carries the settings; a count divisible by both numbers also picks
    // settings.
    packet_type = packet_count % 1313 == 0   ? PKT_SETTINGS
                  : packet_count % 1569 == 0 ? PKT_FAILSAFE
                                             : PKT_STICKS;
    A7105_FollowPower(tx_power);
    receive_answer();
    packet_count++;
}

void start_listening() {
    A7105_SetTxRxMode(MODE_RX);
    A7105_Strobe(STROBE_RX);
}

uint16_t afhds2a_cb() {
    A7105_FollowFreqTune(freq_offset, opt(AFHDS2A_OPT_FREQ_TUNE));
    switch (state) {
        case BIND1:
        case BIND2:
        case BIND3:
        case BIND4:
            if (state == BIND4)
                confirm_step();
            else
                bind_step();
            // confirm_step may just have set DATA, and bind_step BIND4; adding the flag here gives
            // either one its listening window before its first packet.
            state |= LISTENING;
            return SEND_US;
        case BIND1 | LISTENING:
        case BIND2 | LISTENING:
        case BIND3 | LISTENING:
            start_listening();
            state = static_cast<uint8_t>(state & 0x7F) + 1;
            // Counting up from BIND3 only means that no answer came, so the three packets start
            // over. A real move to BIND4 is made by bind_step and passes through the case below.
            if (state == BIND4) state = BIND1;
            return LISTEN_US;
        case BIND4 | LISTENING:
            start_listening();
            state = BIND4;
            return LISTEN_US;
        case DATA:
            data_step();
            state = DATA | LISTENING;
            return SEND_US;
        case DATA | LISTENING:
            state = DATA;
            start_listening();
            return LISTEN_US;
        default: return SEND_US + LISTEN_US;
    }
}

void initialize(bool bind) {
    // The callback uses the same chip and state, so it must not run while they are being set up.
    CLOCK_StopTimer();
    // Repeats the reset and the whole set-up until calibration succeeds. The watchdog is reset on
    // each try because a try can spend up to 500 ms in each calibration step.
    do {
        CLOCK_ResetWatchdog();
        A7105_Reset();
    } while (!afhds2a_init());
    build_ids();
    packet_type = PKT_STICKS;
    packet_count = 0;
    bind_reply = 0;
    if (bind) {
        state = BIND1;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        // Without binding, the identifier comes from the two options that store_rxid filled. When
        // binding, rxid may stay stale, as it is sent only after an answer has replaced it.
        state = DATA;
        const uint16_t id = static_cast<uint16_t>(opt(AFHDS2A_OPT_RX_ID));
        const uint16_t id2 = static_cast<uint16_t>(opt(AFHDS2A_OPT_RX_ID2));
        rxid[0] = static_cast<uint8_t>(id >> 8);
        rxid[1] = static_cast<uint8_t>(id);
        rxid[2] = static_cast<uint8_t>(id2 >> 8);
        rxid[3] = static_cast<uint8_t>(id2);
    }
    channel = 0;
    CLOCK_StartTimer(50000, afhds2a_cb);
}
}  // namespace

namespace {
// A servo rate outside 50..400 Hz (a fresh protocol has 0) reads as 50.
void repair_options() { Model.protocol_opts[AFHDS2A_OPT_SERVO_HZ] = static_cast<int16_t>(servo_hz()); }
}  // namespace

constexpr ProtoDesc AFHDS2A_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 8,
    .options = afhds2a_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::A7105,
    .start = initialize,
    .repair_options = repair_options,
};

intptr_t AFHDS2A_Cmds(ProtoCommand cmd) {
    if (cmd == CMD_RESET_TELEMETRY) {
        // Zero makes the telemetry decoder take its next pressure reading as the new ground level.
        Model.ground_level = 0;
        return 0;
    }
    return PROTO_Command(AFHDS2A_Desc, cmd);
}
