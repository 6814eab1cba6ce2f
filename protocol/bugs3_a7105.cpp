// Bugs3 quadcopters on the A7105: a bind packet whose answer names the
// receiver, a radio identifier mapped from it, 16 hop channels with two
// packets each, an arming toggle, and signal and battery answers.
#include <cstring>

#include "hal/clock.h"
#include "hal/power.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/a7105.h"
#include "protocol/a7105_calibrate.h"
#include "protocol/bitpack.h"
#include "protocol/bugs3_radioid.h"
#include "protocol/bugs3_telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/proto_desc.h"
#include "protocol/setup_retry.h"

namespace {
constexpr int MAX_CHANNELS = 10;
constexpr int PACKET_SIZE = 22;
constexpr int NUM_HOPS = 16;
constexpr uint8_t STROBE_RX = 0xC0;
constexpr uint8_t A7105_03_FIFOI = 0x03;
// The callback's periods are returned in units of 200.
constexpr uint16_t PERIOD_UNIT = 200;
constexpr int OPT_FREQ_TUNE = 0;

// clang-format off
const char* const bugs3_opts[] = {
    "Freq Tune", "-300", "300", "655361", nullptr,
    nullptr,
};
// clang-format on

struct RadioData {
    uint32_t id;
    uint8_t channels[NUM_HOPS];
};
// clang-format off
constexpr RadioData radio_records[2] = {
    {0xAC59A453, {0x1D, 0x3B, 0x4D, 0x29, 0x11, 0x2D, 0x0B, 0x3D, 0x59, 0x48, 0x17, 0x41, 0x23, 0x4E, 0x2A, 0x63}},
    {0xA4C56AB4, {0x4B, 0x19, 0x35, 0x1E, 0x63, 0x0F, 0x45, 0x21, 0x51, 0x3A, 0x5D, 0x25, 0x0A, 0x44, 0x61, 0x27}},
};
// clang-format on

enum State : uint8_t { BIND_SEND = 0, BIND_LISTEN, BIND_ANSWER, DATA_SEND, DATA_LISTEN, DATA_ANSWER };

uint8_t packet[PACKET_SIZE];
RadioData radio_data;
// Holds a State value as a plain byte so that period() can step it with ++; the order of the
// enumerators is therefore part of the logic.
uint8_t state;
uint8_t channel_idx;
// Counts packets sent. Its lowest bit goes out in byte 4, and the hop channel moves on whenever
// the count becomes even.
uint8_t packet_count;
ProtoArming arming{.arm_bit = 0x40, .disarm_bit = 0x20, .flags = 0x20, .previous = false, .armed = false};
int16_t freq_offset;
// Tells bugs3_init, which takes no argument, which identifier to write; initialize sets it before
// the setup can run.
bool binding;

// Takes an index from 0, while on() and bit_if() count channels from 1, so on(7) reads channel(6).
int32_t channel(int i) { return PROTO_ChannelOrZero(i, PROTO_NumChannels(MAX_CHANNELS)); }
bool on(int n) { return channel(n - 1) > 0; }
uint8_t bit_if(int n, uint8_t bit) { return on(n) ? bit : 0; }

void apply_freq_tune() {
    freq_offset = Model.protocol_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
}

// Register 0x25 gets the one of the two VCO bands found that lies farther
// from the middle band 4 (the first on a tie).
void set_vco_band(uint8_t b1, uint8_t b2) {
    // Bands 1 and 6 lie 3 and 2 away from band 4, so band 1 wins and the register gets 1 | 0x08 =
    // 0x09.
    const int d1 = b1 > 4 ? b1 - 4 : 4 - b1;
    const int d2 = b2 > 4 ? b2 - 4 : 4 - b2;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, static_cast<uint8_t>((d1 >= d2 ? b1 : b2) | 0x08));
}

// Calibrates on one channel and reads the band back. Bit 3 of the value read counts as failure,
// though *band has been written by then, so callers must look at the result first.
bool calibrate_vco(uint8_t ch, uint8_t* band) {
    A7105_WriteReg(A7105_0F_CHANNEL, ch);
    if (!A7105_Calibrate(0x02)) return false;
    *band = A7105_ReadReg(A7105_25_VCO_SBCAL_I);
    return !(*band & 0x08);
}

// Writes the register table, calibrates, then sets tuning and identifier. Any failed calibration
// returns false before the last two are written.
bool bugs3_init() {
    static constexpr uint8_t regs[][2] = {
        {0x01, 0x42}, {0x02, 0x00}, {0x03, 0x15}, {0x04, 0x00}, {0x07, 0x00}, {0x08, 0x00}, {0x09, 0x00},
        {0x0A, 0x00}, {0x0D, 0x05}, {0x0E, 0x01}, {0x0F, 0x50}, {0x10, 0x9E}, {0x11, 0x4B}, {0x12, 0x00},
        {0x13, 0x02}, {0x14, 0x16}, {0x15, 0x2B}, {0x16, 0x12}, {0x17, 0x40}, {0x18, 0x62}, {0x19, 0x80},
        {0x1A, 0x80}, {0x1B, 0x00}, {0x1C, 0x0A}, {0x1D, 0x32}, {0x1E, 0xC3}, {0x1F, 0x0F}, {0x20, 0x16},
        {0x21, 0x00}, {0x22, 0x00}, {0x24, 0x00}, {0x25, 0x00}, {0x26, 0x3B}, {0x27, 0x00}, {0x28, 0x0B},
        {0x29, 0x47}, {0x2A, 0x80}, {0x2B, 0x03}, {0x2C, 0x01}, {0x2D, 0x45}, {0x2E, 0x18}, {0x2F, 0x00},
        {0x30, 0x01}, {0x31, 0x0F},
    };
    for (const auto& r : regs) A7105_WriteReg(r[0], r[1]);
    A7105_Strobe(A7105_STANDBY);
    if (!A7105_CalibrateIf()) return false;
    // The table left register 0x24 at 0x00; this value replaces it once the IF calibration is
    // done.
    A7105_WriteReg(0x24, 0x13);
    A7105_WriteReg(0x26, 0x3B);
    uint8_t b1 = 0, b2 = 0;
    // Two calibrations, at channels 0x00 and 0xA0, give set_vco_band its two candidates.
    if (!calibrate_vco(0x00, &b1) || !calibrate_vco(0xA0, &b2)) return false;
    set_vco_band(b1 & 7, b2 & 7);
    A7105_SetTxRxMode(MODE_TX);
    apply_freq_tune();
    // While binding, the identifier comes from the bind record; otherwise it is the one
    // bind_answer stored in the model.
    A7105_WriteID(binding ? radio_data.id : static_cast<uint32_t>(Model.fixed_id));
    A7105_Strobe(A7105_STANDBY);
    return true;
}

// Sticks: 400 centred, 0..800; aileron, elevator and rudder reversed.
uint16_t stick(int i, bool reversed) {
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(channel(i), 400, reversed ? -400 : 400, 0, 800));
}

// Builds bind and data packets alike. The stick values are also spread over bytes 14 and 16-19,
// which follow the sticks even when bytes 6-9 are forced.
void build_packet(bool bind) {
    const uint16_t ail = stick(0, true), ele = stick(1, true), thr = stick(2, false), rud = stick(3, true);
    std::memset(packet, 0, sizeof packet);
    packet[1] = 0x76;
    packet[2] = 0x71;
    packet[3] = 0x94;
    // Must come before the flags and the armed state are used below, so that a switch edge takes
    // effect in this very packet.
    arming.Update(channel(4));
    const bool force = bind || !arming.armed;
    const uint8_t odd = static_cast<uint8_t>((packet_count & 1) << 6);
    if (bind) {
        packet[4] = static_cast<uint8_t>(0x80 | odd);
        packet[5] = static_cast<uint8_t>(arming.flags | 0x02);
    } else {
        packet[4] = static_cast<uint8_t>(odd | 0x04 | bit_if(7, 0x08) | bit_if(8, 0x01) | bit_if(9, 0x02));
        packet[5] = static_cast<uint8_t>(arming.flags | 0x02 | bit_if(6, 0x80) | bit_if(10, 0x04));
    }
    // While binding or disarmed, the main stick bytes are fixed: throttle 0 and the others 100,
    // which is the centre value 400 / 4.
    if (force) {
        packet[6] = 100, packet[7] = 100, packet[8] = 0, packet[9] = 100;
    } else {
        // These bytes carry the upper eight bits of each stick, and byte 14 the two bits lost by
        // the division. Aileron 403 gives 100 here and its remainder 3 as 0xC0 in byte 14.
        packet[6] = static_cast<uint8_t>(ail / 4);
        packet[7] = static_cast<uint8_t>(ele / 4);
        packet[8] = static_cast<uint8_t>(thr / 4);
        packet[9] = static_cast<uint8_t>(rud / 4);
    }
    packet[10] = packet[11] = packet[12] = packet[13] = 100;
    packet[14] = static_cast<uint8_t>((ail << 6) | ((ele << 4) & 0x30) | ((thr << 2) & 0x0C) | (rud & 0x03));
    // A coarser copy: 0..800 becomes 14..114, with the centre 400 at 64, the same value as the
    // constant 0x40 in byte 18.
    packet[16] = static_cast<uint8_t>(ail / 8 + 14);
    packet[17] = static_cast<uint8_t>(ele / 8 + 14);
    packet[18] = 0x40;
    packet[19] = static_cast<uint8_t>(rud / 8 + 14);
    // Covers bytes 1-21, so it has to be computed after all of them are filled in.
    packet[0] = PROTO_Xor8({&packet[1], PACKET_SIZE - 1}, 0x6D);
}

// Counts 0 and 1 use hop 0; on reaching 2 the index moves to 1. The mask wraps index 15 back to 0.
void increment_counts() {
    packet_count++;
    if ((packet_count & 1) == 0) channel_idx = (channel_idx + 1) & 15;
}

uint8_t current_channel() { return radio_data.channels[channel_idx]; }

void send(bool bind) {
    build_packet(bind);
    if (bind) A7105_Strobe(A7105_STANDBY);
    // The register takes the packet length minus one: 0x15 for the 22 bytes sent here, 0x0F for
    // the 16-byte answer in listen().
    A7105_WriteReg(A7105_03_FIFOI, 0x15);
    A7105_WriteData(packet, PACKET_SIZE, current_channel());
}

// Opens the receive window two channels below the one just sent on. The lowest hop in either
// record is 10, so the subtraction cannot wrap. The counters advance only after the channel is
// set, which keeps a packet and its answer on the same hop.
void listen() {
    A7105_SetTxRxMode(MODE_RX);
    A7105_WriteReg(A7105_0F_CHANNEL, static_cast<uint8_t>(current_channel() - 2));
    A7105_WriteReg(A7105_03_FIFOI, 0x0F);
    A7105_Strobe(STROBE_RX);
    increment_counts();
}

// Ends a listening window: whether an answer arrived (status bit 0 clear),
// the chip back to sending.
bool end_listening() {
    // Read before the standby strobe, while the chip still shows the outcome of the reception.
    const uint8_t status = A7105_ReadReg(A7105_00_MODE);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(MODE_TX);
    return !(status & 0x01);
}

// The receiver names itself in bytes 1-2 of its answer to the bind packet;
// without an answer the bind packet goes out again.
uint16_t bind_answer() {
    uint8_t answer[BUGS3_ANSWER_SIZE];
    const bool got = end_listening();
    A7105_Strobe(A7105_STANDBY);
    // Bytes 1 and 2 are needed below, so an answer shorter than three bytes counts as none. The
    // hop and packet counters are kept for the retry.
    if (!got || A7105_ReadPacket(answer, BUGS3_ANSWER_SIZE) < 3) {
        state = BIND_SEND;
        return 2000;
    }
    const uint16_t rxid = static_cast<uint16_t>(answer[1] << 8 | answer[2]);
    const uint32_t radio_id = BUGS3_RxidToRadioid(rxid);
    // Kept in the model so that a later start without binding can reach the same receiver. The
    // casts here and in bugs3_init preserve all 32 bits.
    Model.fixed_id = static_cast<int32_t>(radio_id);
    // Data packets use the second record's hop channels, starting again at hop 0 with an even
    // packet count.
    radio_data = radio_records[1];
    A7105_WriteID(radio_id);
    PROTOCOL_SetBindState(0);
    state = DATA_SEND;
    packet_count = 0;
    channel_idx = 0;
    return 2000;
}

uint16_t telemetry_answer() {
    if (end_listening()) {
        uint8_t answer[BUGS3_ANSWER_SIZE];
        // The length actually read is passed on, so the parser can reject an answer that is not 16
        // bytes. Sending resumes either way.
        const uint8_t got = A7105_ReadPacket(answer, BUGS3_ANSWER_SIZE);
        BUGS3_ParseTelemetry({answer, got});
    }
    state = DATA_SEND;
    return 2000;
}

uint16_t period() {
    // Each round is send, listen, answer. The first two steps advance by state++; the answer
    // handlers choose the next state themselves, which is how binding either repeats or passes
    // into data.
    switch (state) {
        case BIND_SEND:
        case DATA_SEND:
            if (state == DATA_SEND) A7105_SetPower(Model.tx_power);
            send(state == BIND_SEND);
            state++;
            return 1400;
        case BIND_LISTEN:
        case DATA_LISTEN:
            listen();
            state++;
            return 1700;
        case BIND_ANSWER: return bind_answer();
        default: return telemetry_answer();
    }
}

uint16_t bugs3_cb() {
    A7105_FollowFreqTune(freq_offset, Model.protocol_opts[OPT_FREQ_TUNE]);
    return static_cast<uint16_t>(period() / PERIOD_UNIT);
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    binding = bind;
    if (bind) {
        radio_data = radio_records[0];
        state = BIND_SEND;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        radio_data = radio_records[1];
        state = DATA_SEND;
    }
    channel_idx = 0;
    packet_count = 0;
    arming.Reset(0x20);
    // A switch that is already on at the start is thus not an edge: the model stays disarmed until
    // it is turned off and on again.
    arming.previous = channel(4) > 0;
    // Comes last because bugs3_init and the callback depend on the state set above.
    PROTO_StartWithSetup({.reset = A7105_Reset,
                          .setup = bugs3_init,
                          .ready = nullptr,
                          .callback = bugs3_cb,
                          .first_delay = 100});
}
}  // namespace

constexpr ProtoDesc BUGS3_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = bugs3_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::None,
    .chip = ProtoChip::A7105,
    .start = initialize,
};

intptr_t BUGS3_Cmds(ProtoCommand cmd) { return PROTO_Command(BUGS3_Desc, cmd); }
