// Hubsan quadcopters (H107, H301, H501 formats) on the A7105: a two-way bind
// handshake on one fixed radio channel, then a data packet every 10 ms with
// an optional listening window for battery reports.
#include <cstring>

#include "hal/clock.h"
#include "hal/power.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/a7105.h"
#include "protocol/a7105_calibrate.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/hubsan_telemetry.h"
#include "protocol/proto_desc.h"
#include "protocol/setup_retry.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 13;
constexpr uint32_t ID_NORMAL = 0x55201041;
// Differs from ID_NORMAL in the top byte only. Binding alternates between the two, and the one in
// use when it succeeds also selects the data packet layout.
constexpr uint32_t ID_ALT = 0xAA201041;
constexpr uint32_t TXID = 0xDB042679;
constexpr uint8_t allowed_ch[] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
constexpr int16_t VTX_DEFAULT = 5885;
constexpr uint8_t WAIT_TX = 0x80;  // state bit: a bind packet is on its way
constexpr uint8_t STATE_DATA = 8;
constexpr uint8_t RF_TX = 0xD0;
constexpr uint8_t RF_RX = 0xC0;
constexpr uint8_t STROBE_RX = 0xC0;
constexpr uint8_t A7105_1F_CODE_I = 0x1F;

enum Option : int { OPT_FORMAT = 0, OPT_VTX = 1, OPT_TELEMETRY = 2, OPT_FREQ_TUNE = 3 };
enum Format : int16_t { H107 = 0, H301 = 1, H501 = 2 };

// clang-format off
const char* const hubsan4_opts[] = {
    "Format",    "H107", "H301", "H501",   nullptr,
    "vTX MHz",   "5645", "5945", "5",      nullptr,
    "Telemetry", "On",   "Off",  nullptr,
    "Freq Tune", "-300", "300",  "655361", nullptr,
    nullptr,
};
// clang-format on

uint8_t packet[HUBSAN_PACKET_SIZE];
uint8_t channel;
uint32_t sessionid;
uint32_t id_data;
// While binding, even values 0 to 6 send a packet, the same value with WAIT_TX waits for it to
// leave, and odd values 1 to 7 collect the answer. From STATE_DATA on it cycles through 8 to 12,
// one step per data packet.
uint8_t state;
uint8_t packet_count;
uint8_t bind_count;
int16_t vtx_freq;
// The tuning last applied, kept so that retune_if_changed can compare it with the current option.
int16_t freq_offset;
uint8_t handshake_counter;
uint32_t h501_packet;
uint8_t txState;
uint8_t rfMode;

int16_t opt(int n) { return Model.protocol_opts[n]; }
int16_t format() { return opt(OPT_FORMAT); }
bool telemetry_on() { return opt(OPT_TELEMETRY) == 0; }

void apply_freq_tune() {
    freq_offset = opt(OPT_FREQ_TUNE);
    A7105_AdjustLOBaseFreq(freq_offset);
}
void retune_if_changed() { A7105_FollowFreqTune(freq_offset, opt(OPT_FREQ_TUNE)); }

// Polls the status register until the chip is no longer busy; false when it
// still was after `tries` reads.
bool chip_idle(int tries) {
    for (int i = 0; i < tries; i++)
        if (!(A7105_ReadReg(A7105_00_MODE) & 0x01)) return true;
    return false;
}

// Returns false as soon as a calibration step fails. The VCO is calibrated at a low and a high
// channel, and the tuning offset is applied only after both have passed.
bool hubsan_init() {
    A7105_WriteID(ID_NORMAL);
    static constexpr uint8_t regs[][2] = {
        {0x01, 0x63}, {0x03, 0x0F}, {0x0D, 0x05}, {0x0E, 0x04}, {0x15, 0x2B}, {0x18, 0x62},
        {0x19, 0x80}, {0x1C, 0x0A}, {0x1F, 0x07}, {0x20, 0x17}, {0x29, 0x47},
    };
    for (const auto& r : regs) A7105_WriteReg(r[0], r[1]);
    A7105_Strobe(A7105_STANDBY);
    if (!A7105_CalibrateIf()) return false;
    A7105_WriteReg(A7105_0F_CHANNEL, 0x00);
    // Bit 3 of the result counts as a failure here even when the calibration itself finished.
    if (!A7105_Calibrate(0x02) || (A7105_ReadReg(A7105_25_VCO_SBCAL_I) & 0x08)) return false;
    A7105_WriteReg(A7105_0F_CHANNEL, 0xA0);
    if (!A7105_Calibrate(0x02)) return false;
    A7105_ReadReg(A7105_25_VCO_SBCAL_I);  // the high band is not judged
    A7105_SetTxRxMode(MODE_TX);
    A7105_SetPower(Model.tx_power);
    apply_freq_tune();
    A7105_Strobe(A7105_STANDBY);
    return true;
}

void put_u32(int at, uint32_t v) { PROTO_IdBytesMsbFirst(v, {&packet[at], 4}); }
// Makes the 16 bytes add up to 0 modulo 256: if the first 15 add up to 0x123, byte 15 becomes
// 0xDD. Any later change to the packet would break the sum.
void seal() { packet[15] = PROTO_NegSum8({packet, 15}); }

void build_bind(uint8_t type) {
    std::memset(packet, 0, sizeof packet);
    packet[0] = type;
    packet[1] = channel;
    put_u32(2, sessionid);
    // Holds the counter at 0 until state 6, so each handshake starts its numbering afresh.
    if (state <= 5) handshake_counter = 0;
    if (id_data == ID_NORMAL && format() != H501) {
        static constexpr uint8_t tail[] = {0x08, 0xE4, 0xEA, 0x9E, 0x50};
        std::memcpy(&packet[6], tail, sizeof tail);
        put_u32(11, TXID);
    } else {
        if (state > 1) {
            packet[7] = 0x62;
            packet[8] = 0x16;
        }
        // Overwrites the first session ID byte with 0, 1, 2 and so on; bind_step looks at this
        // number to decide when an ID_ALT bind is complete.
        if (state == 6) packet[2] = handshake_counter++;
    }
    seal();
}

// The stick byte: 128 centred, 0..255 over +-100 %.
uint8_t stick(int i) {
    return static_cast<uint8_t>(
        PROTO_ScaleChannelClamped(PROTO_ChannelOrZero(i, PROTO_NumChannels(MAX_CHANNELS)), 128, 128, 0, 255));
}
// Channel n (counted from 1) is on when above 0.
bool on(int n) { return PROTO_ChannelOrZero(n - 1, PROTO_NumChannels(MAX_CHANNELS)) > 0; }
uint8_t bit_if(int n, uint8_t bit) { return on(n) ? bit : 0; }

void build_data() {
    std::memset(packet, 0, sizeof packet);
    const int16_t vtx = opt(OPT_VTX);
    // vtx_freq starts at 0 and repair_options keeps the option from being 0, so the first data
    // packet takes this branch. It is taken again when packet_count reaches 100, and the increment
    // below moves the count on so that this does not repeat with every packet.
    if (vtx != vtx_freq || packet_count == 100) {
        vtx_freq = vtx;
        packet[0] = 0x40;
        // High byte first: 5885 is 0x16FD and is split into 0x16 and 0xFD.
        packet[1] = static_cast<uint8_t>(vtx_freq >> 8);
        packet[2] = static_cast<uint8_t>(vtx_freq);
        packet[3] = 0x82;
        packet_count++;
        // The H501 branch raises this to 1 within the same call, so a video frequency packet is
        // never the one replaced by 0xE8 or 0xE9.
        h501_packet = 0;
    } else {
        packet[0] = 0x20;
        packet[2] = stick(2);
    }
    // The complement reverses the direction of this stick and the next: 0 becomes 255 and the
    // centre 128 becomes 127.
    packet[4] = static_cast<uint8_t>(~stick(3));
    packet[6] = static_cast<uint8_t>(~stick(1));
    packet[8] = stick(0);

    const int16_t f = format();
    if (id_data == ID_NORMAL && f == H107) {
        // Until packet_count reaches 100 the flag byte is fixed, whatever the switches say; they
        // take effect afterwards.
        if (packet_count < 100) {
            packet[9] = 0x0E;
            packet_count++;
        } else {
            packet[9] = static_cast<uint8_t>((on(5) ? 0x06 : 0x02) | bit_if(6, 0x08) | bit_if(8, 0x01));
        }
        packet[10] = 0x64;
        put_u32(11, TXID);
    } else if (f == H301) {
        if (packet_count < 100) {
            packet[9] = 0x02;
            packet_count++;
        } else {
            packet[9] =
                static_cast<uint8_t>(bit_if(5, 0x10) | bit_if(6, 0x02) | bit_if(8, 0x01) | bit_if(10, 0x40));
        }
        packet[10] = 0x18;
        packet[12] = 0x5C;
        packet[14] = 0xF6;
    } else {
        // Reached by H501 and also by H107 when binding ended on ID_ALT. H301 has its own branch
        // above, whichever ID is in use.
        const bool h501 = f == H501;
        packet[3] = packet[5] = packet[7] = h501 ? 0 : 0x64;
        if (h501) {
            packet[9] = static_cast<uint8_t>((on(5) ? 0x06 : 0x02) | bit_if(8, 0x01) | bit_if(13, 0x08) |
                                             bit_if(10, 0x20) | bit_if(11, 0x80) | bit_if(9, 0x40));
            packet[13] = static_cast<uint8_t>(bit_if(9, 0x02) | bit_if(6, 0x08) | bit_if(7, 0x01));
            const int32_t ch12 = PROTO_ChannelOrZero(11, PROTO_NumChannels(MAX_CHANNELS));
            // Three positions: below 0 gives 0x41, exactly 0 gives 0x42 and above 0 gives 0x43.
            packet[11] = static_cast<uint8_t>(0x40 | (ch12 < 0 ? 0x01 : ch12 > 0 ? 0x03 : 0x02));
        } else {
            packet[9] = static_cast<uint8_t>((on(8) ? 0x07 : 0x06) | bit_if(9, 0x08));
            packet[10] = 0x19;
            packet[12] = 0x5C;
            packet[13] = static_cast<uint8_t>(bit_if(7, 0x01) | bit_if(6, 0x80));
            packet[14] = 0x49;
        }
        // Runs after the stick and switch bytes are filled in and overrides them, so the sticks
        // read as centred and the flags in bytes 9 and 13 are fixed during this opening phase.
        if (packet_count < 100) {
            packet[2] = packet[4] = packet[6] = packet[8] = 0x80;
            packet[9] = 0x06;
            packet[13] = 0;
            packet_count++;
        }
        if (h501) {
            // A cycle of 20 packets: the 10th is replaced by a bare 0xE8 packet and the 20th by
            // 0xE9, then the count restarts. Clearing the buffer drops the sticks for that one
            // packet, and seal below still gives it a valid sum.
            h501_packet++;
            if (h501_packet == 10) {
                std::memset(packet, 0, sizeof packet);
                packet[0] = 0xE8;
            } else if (h501_packet == 20) {
                std::memset(packet, 0, sizeof packet);
                packet[0] = 0xE9;
            }
            if (h501_packet > 19) h501_packet = 0;
        }
    }
    seal();
}

void enter_data() {
    state = STATE_DATA;
    A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
    PROTOCOL_SetBindState(0);
}

uint16_t bind_step() {
    switch (state) {
        case 0:
            bind_count++;
            // Each handshake that falls back to state 0 counts as an attempt. At the 20th the
            // other ID is tried and the count restarts; H501 stays on ID_NORMAL.
            if (bind_count == 20 && format() != H501) {
                id_data = id_data == ID_NORMAL ? ID_ALT : ID_NORMAL;
                A7105_WriteID(id_data);
                bind_count = 0;
            }
            [[fallthrough]];
        case 2:
        case 4:
        case 6:
            // Packet types for states 0, 2, 4 and 6 are 1, 3, 1 and 9. The packet must be built
            // before WAIT_TX is set, because build_bind compares the plain state number.
            build_bind(state == 2 ? 3 : state == 6 ? 9 : 1);
            A7105_Strobe(A7105_STANDBY);
            A7105_WriteData(packet, HUBSAN_PACKET_SIZE, channel);
            state |= WAIT_TX;
            return 3000;
        case WAIT_TX | 0:
        case WAIT_TX | 2:
        case WAIT_TX | 4:
        case WAIT_TX | 6:
            chip_idle(20);
            A7105_SetTxRxMode(MODE_RX);
            A7105_Strobe(STROBE_RX);
            state &= static_cast<uint8_t>(~WAIT_TX);
            // The buffer still holds the packet just sent, so byte 2 is the handshake counter. The
            // value 9 belongs to the tenth state 6 packet, and with ID_ALT that ends binding
            // without looking at an answer.
            if (id_data == ID_ALT && state == 6 && packet[2] == 9)
                enter_data();
            else
                state++;
            return 4500;
        case 1:
        case 3:
        case 5:
            A7105_SetTxRxMode(MODE_TX);
            // Still busy at the end of the listening time means no answer arrived, and the
            // handshake starts over.
            if (A7105_ReadReg(A7105_00_MODE) & 0x01) {
                state = 0;
                return 4500;
            }
            A7105_ReadPacket(packet, HUBSAN_PACKET_SIZE);
            state++;
            // True after the answer to the type 3 packet. Its bytes 2 to 5, high byte first,
            // become the radio ID: 12 34 56 78 gives 0x12345678.
            if (state == 4)
                A7105_WriteID(uint32_t{packet[2]} << 24 | uint32_t{packet[3]} << 16 |
                              uint32_t{packet[4]} << 8 | packet[5]);
            return 500;
        case 7:
            A7105_SetTxRxMode(MODE_TX);
            if (!(A7105_ReadReg(A7105_00_MODE) & 0x01)) A7105_ReadPacket(packet, HUBSAN_PACKET_SIZE);
            // If nothing was read, the buffer still holds the sent packet with the channel in byte
            // 1. The channels in allowed_ch start at 20, so 9 can only come from an answer.
            if (packet[1] == 9 && id_data == ID_NORMAL) {
                enter_data();
                return 28000;
            }
            // Sends another type 9 packet, with the next counter value where that format carries
            // one.
            state = 6;
            return 15000;
        default: state = 0; return 4500;
    }
}

// One data period: the packet (3000), then seven 1000 steps that listen for
// a battery report when telemetry is on.
uint16_t data_step() {
    // txState 0 sends and values 1 to 7 are the listening steps, so a period is 3000 + 7 * 1000 =
    // 10000.
    if (txState == 0) {
        rfMode = RF_TX;
        if (state == STATE_DATA) A7105_SetPower(Model.tx_power);
        build_data();
        A7105_Strobe(A7105_STANDBY);
        // In H107 on ID_NORMAL every fifth data packet goes out 0x23 (35) channels higher, for
        // example on 55 instead of 20.
        const bool shifted = state == 12 && id_data == ID_NORMAL && format() == H107;
        A7105_WriteData(packet, HUBSAN_PACKET_SIZE, static_cast<uint8_t>(shifted ? channel + 0x23 : channel));
        state = state == 12 ? STATE_DATA : static_cast<uint8_t>(state + 1);
        txState = 1;
        return 3000;
    }
    if (telemetry_on()) {
        // The switch to receiving waits until the packet has left; if the chip is still busy, the
        // next step tries again.
        if (rfMode == RF_TX && chip_idle(10)) {
            A7105_SetTxRxMode(MODE_RX);
            A7105_Strobe(STROBE_RX);
            rfMode = RF_RX;
        }
        if (rfMode == RF_RX && chip_idle(10)) {
            // A separate buffer, so a received report does not disturb the packet being sent.
            uint8_t answer[HUBSAN_PACKET_SIZE];
            const uint8_t got = A7105_ReadPacket(answer, HUBSAN_PACKET_SIZE);
            HUBSAN_ParseTelemetry({answer, got});
            // Restarts reception so that a further report can arrive within the same period.
            A7105_Strobe(STROBE_RX);
        }
    }
    if (++txState == 8) {
        A7105_SetTxRxMode(MODE_TX);
        txState = 0;
    }
    return 1000;
}

uint16_t hubsan_cb() {
    retune_if_changed();
    // Without the mask, a waiting bind state such as 0x86 would compare as above STATE_DATA and be
    // run as data.
    const bool data = (state & ~WAIT_TX) >= STATE_DATA;
    return data ? data_step() : bind_step();
}

// After the chip set-up: a start without binding goes straight to data.
void chip_ready() {
    if (state == STATE_DATA) {
        // hubsan_init has just written ID_NORMAL, so this has to come after it. The register write
        // matches the one enter_data makes at the end of a bind.
        A7105_WriteID(sessionid);
        A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
    }
}

void repair_options() {
    if (Model.protocol_opts[OPT_VTX] == 0) Model.protocol_opts[OPT_VTX] = VTX_DEFAULT;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    sessionid = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    // The session ID picks one of the 12 channels: 0x1234 is 4660, which leaves 4 modulo 12 and
    // selects channel 60.
    channel = allowed_ch[sessionid % sizeof allowed_ch];
    id_data = ID_NORMAL;
    // H107 always goes through binding, even when none was asked for, which matches the autobind
    // rule in HUBSAN_Desc.
    if (!bind && format() != H107) {
        state = STATE_DATA;
        PROTOCOL_SetBindState(0);
    } else {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = 0;
    }
    vtx_freq = 0;
    packet_count = 0;
    bind_count = 0;
    handshake_counter = 0;
    h501_packet = 0;
    txState = 0;
    rfMode = RF_TX;
    repair_options();
    PROTO_StartWithSetup({.reset = A7105_Reset,
                          .setup = hubsan_init,
                          .ready = chip_ready,
                          .callback = hubsan_cb,
                          .first_delay = 10000});
}
}  // namespace

constexpr ProtoDesc HUBSAN_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = hubsan4_opts,
    .autobind = ProtoRule::OptionIs,
    .autobind_option = {OPT_FORMAT, H107},
    .init_binds = ProtoRule::OptionIs,
    .init_bind_option = {OPT_FORMAT, H107},
    .telemetry = ProtoRule::OptionIs,
    .telemetry_option = {OPT_TELEMETRY, 0},
    .telemetry_kind = TELEM_DEVO,
    .id = ProtoIdKind::None,
    .chip = ProtoChip::A7105,
    .start = initialize,
    .repair_options = repair_options,
};

intptr_t HUBSAN_Cmds(ProtoCommand cmd) { return PROTO_Command(HUBSAN_Desc, cmd); }
