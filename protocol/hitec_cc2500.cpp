// Hitec (Optima and Minima receivers) on the CC2500: 21 hop channels chosen
// per transmitter and calibrated at start, four copies of a 9-channel packet
// per 22.5 ms frame, then a receive window for the bind handshake or the
// telemetry answer.
#include <cstring>
#include <span>

#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/cc2500.h"
#include "protocol/channel_scale.h"
#include "protocol/hitec_telemetry.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 8;
constexpr int PACKET_CHANNELS = 9;
constexpr uint8_t NUM_HOPS = 21;
constexpr uint8_t BIND_HOPS = 14;
constexpr uint8_t MAX_ANSWER = 28;

enum Option : int { OPT_FORMAT = 0, OPT_FREQ_FINE = 1 };
constexpr int16_t FORMAT_MINIMA = 1;

const char* const hitec_opts[] = {"Format", "OPTIMA", "MINIMA", nullptr, "Freq-Fine",
                                  "-127",   "127",    nullptr,  nullptr};

// clang-format off
constexpr uint8_t init_values[0x27] = {
    0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x45, 0x00, 0x00, 0x12, 0x00, 0x5C, 0x85, 0xE8, 0x3D, 0x3B, 0x73, 0x73,
    0x7A, 0x01, 0x07, 0x30, 0x08, 0x1D, 0x1C, 0xC7, 0x00, 0xB0, 0x87, 0x6B, 0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x00, 0x11,
};
// clang-format on

// Bind phases acknowledged by the receiver: 'r', 's', 't', ... '{'.
constexpr uint8_t BIND_PHASE_FIRST = 0x72;
constexpr uint8_t BIND_PHASE_S = 0x73;
constexpr uint8_t BIND_PHASE_T = 0x74;
constexpr uint8_t BIND_PHASE_LAST = 0x7B;

uint8_t rx_tx_addr[5];
uint8_t hopping_frequency[NUM_HOPS];
uint8_t hopping_frequency_no;
uint8_t rf_ch_num;
// FSCAL1 as read after calibrating each entry of the channel list in use, so it is valid for that
// list only.
uint8_t calData[NUM_HOPS];
uint8_t packet[27];
bool packet_is_bind;
uint8_t pkt[MAX_ANSWER];
uint8_t phase;
bool bind_in_progress;
uint8_t bind_phase;
// Frames left to bind; 0 outside binding.
uint16_t bind_counter;
uint8_t fine;
bool F5_frame;
uint8_t F5_counter;

uint8_t freq_fine() { return static_cast<uint8_t>(Model.protocol_opts[OPT_FREQ_FINE]); }
bool minima() { return Model.protocol_opts[OPT_FORMAT] == FORMAT_MINIMA; }

void rf_channels() {
    const uint32_t r0 = PROTO_TxIdState(TXID_SEED_ALT, TXID_SERIAL | TXID_FIXED_ID_ALWAYS, 1);
    PROTO_IdBytesMsbFirst(r0, std::span<uint8_t>(rx_tx_addr, 4));
    rx_tx_addr[4] = static_cast<uint8_t>((rx_tx_addr[2] & 0xF0) | (rx_tx_addr[3] & 0x0F));
    // Up to eight channels in each third of the band, none twice.
    uint32_t r = r0;
    uint8_t in_band[3] = {};
    for (uint8_t n = 0; n < NUM_HOPS;) {
        r = PROTO_Lcg(r);
        // Clearing bit 0 leaves the even numbers 0..140, so halved_hops can send c >> 1 without
        // losing anything: 94 goes out as 47.
        const uint8_t c = static_cast<uint8_t>(((r >> 8) % 141) & ~1u);
        const int band = c < 48 ? 0 : c < 94 ? 1 : 2;
        bool taken = false;
        for (uint8_t i = 0; i < n; i++) taken = taken || hopping_frequency[i] == c;
        // Three bands of eight allow 24 channels, enough for the 21 wanted.
        if (taken || in_band[band] > 7) continue;
        in_band[band]++;
        hopping_frequency[n++] = c;
    }
}

void rf_init() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteRegTable(init_values);
    CC2500_SetTxRxMode(MODE_TX);
    CC2500_SetPower(Model.tx_power);
}

// Binding uses the fixed channels 0, 10, ... 130 in place of the transmitter's own list.
uint8_t channel_number() {
    return bind_in_progress ? static_cast<uint8_t>(hopping_frequency_no * 10)
                            : hopping_frequency[hopping_frequency_no];
}

// Starts a full calibration on the channel. Phase 1 collects the result 2000 us later, so the
// delay between them must stay long enough for it to finish.
void tune_chan() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel_number());
    CC2500_Strobe(CC2500_SFTX);
    CC2500_Strobe(CC2500_SCAL);
    CC2500_Strobe(CC2500_STX);
}

// Restores the stored calibration instead of strobing SCAL, so phase 1 must have filled calData
// for the present list.
void change_chan_fast() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel_number());
    CC2500_WriteReg(CC2500_25_FSCAL1, calData[hopping_frequency_no]);
}

// 7047 + (w - 204) * 7550 / 1640 with w = 1024 + v * 1024 / 10000: 6108 at
// -100 %, 10822 centred, 15536 at +100 %. Far below -229 % the formula would
// go negative and wrap, so it stops at 0 (and at the top of 16 bits).
uint16_t channel_value(int ch) {
    const int64_t v = PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS));
    const int64_t w = 1024 + v * 1024 / 10000;
    return static_cast<uint16_t>(PROTO_Clamp(7047 + (w - 204) * 7550 / 1640, 0, 0xFFFF));
}

void halved_hops(int at, int from, int count) {
    for (int i = 0; i < count; i++) packet[at + i] = hopping_frequency[from + i] >> 1;
}

// Every other packet built carries the F5 pair; every ninth of those pairs
// has a different second byte, one more while binding.
void f5_pair(uint8_t* pair) {
    if (F5_frame) {
        pair[0] = 0xF5;
        pair[1] = (F5_counter % 9 == 0) ? 0xDB : 0xDF;
        // The count runs 0..58, so 0xDB comes at 0, 9, ... 54 and then at 0 again, five pairs
        // later.
        F5_counter = static_cast<uint8_t>((F5_counter + 1) % 59);
        F5_frame = false;
        // 0xDB becomes 0xDC and 0xDF becomes 0xE0.
        if (bind_in_progress) pair[1]++;
    } else {
        pair[0] = pair[1] = 0;
        F5_frame = true;
    }
}

void build_packet() {
    std::memcpy(&packet[1], &rx_tx_addr[1], 3);
    packet_is_bind = bind_in_progress;
    if (!bind_in_progress) {
        // The first byte counts the bytes after it: 0x1A = 26 of 27 here, 0x16 = 22 of 23 when
        // binding. send_packet takes its length from it.
        packet[0] = 0x1A;
        // There are nine fields for at most eight channels; the last sends the centre, 10822 =
        // 0x2A46, high byte first.
        for (int i = 0; i < PACKET_CHANNELS; i++) {
            const uint16_t v = channel_value(i);
            packet[4 + 2 * i] = static_cast<uint8_t>(v >> 8);
            packet[5 + 2 * i] = static_cast<uint8_t>(v);
        }
        packet[22] = 0xEE;
        // send_packet shifts this bit after each copy: 80, 40, 20, 10. Byte 19 does the same in
        // bind packets with 08, 04, 02, 01.
        packet[23] = 0x80;
        packet[26] = 0;
        f5_pair(&packet[24]);
        return;
    }
    packet[0] = 0x16;
    // Clears bytes 5..18, which the phases fill to different extents, so nothing of an earlier
    // packet goes out in them.
    std::memset(&packet[5], 0, 14);
    packet[22] = 0xEE;
    switch (bind_phase) {
        case BIND_PHASE_FIRST: halved_hops(5, 0, 14); break;
        case BIND_PHASE_S: halved_hops(5, 14, 7); break;
        case BIND_PHASE_T: packet[7] = packet[8] = 0x55; break;
        case BIND_PHASE_LAST: packet[5] = hopping_frequency[13] >> 1; break;
        default: break;
    }
    // Minima sends the same phases 0x10 higher: 0x72 goes out as 0x82, the value send_packet looks
    // for.
    packet[4] = static_cast<uint8_t>(bind_phase + (minima() ? 0x10 : 0));
    packet[19] = 0x08;
    f5_pair(&packet[20]);
}

// Writes the packet, then edits it in place for the next copy. Only build_packet sets it up again,
// so each frame must build before it sends.
void send_packet() {
    CC2500_WriteData(packet, static_cast<uint8_t>(packet[0] + 1));
    if (!packet_is_bind) {
        packet[23] >>= 1;
        return;
    }
    packet[19] >>= 1;
    // Minima in the first phase: the two halves of the hop list in turn.
    if ((packet[4] & 0xFE) == 0x82) {
        // The mask lets in both 0x82 and 0x83, so the toggled value matches again on the next
        // copy: 82, 83, 82, 83. Odd values carry hops 14..20, even ones hops 0..13.
        packet[4] ^= 1;
        if (packet[4] & 1)
            halved_hops(5, 14, 7);
        else
            halved_hops(5, 0, 14);
    }
}

void read_answer() {
    // Bit 7 is the overflow flag, not part of the count.
    const uint8_t n = CC2500_ReadReg(CC2500_3B_RXBYTES) & 0x7F;
    if (n < 1 || n > MAX_ANSWER) return;
    const uint8_t got = CC2500_ReadPacket(pkt, n);
    if (got != n) return;
    // The last byte holds the CRC flag in bit 7. The length byte leaves out itself and the two
    // status bytes, so a 15-byte answer must say 12. Bytes 1..3 must repeat the address that
    // build_packet sends.
    if (!(pkt[n - 1] & 0x80) || pkt[0] != n - 3 || std::memcmp(&pkt[1], &rx_tx_addr[1], 3) != 0) return;
    if (bind_in_progress) {
        static constexpr uint8_t handshake[6] = {5, 6, 7, 8, 9, 0};
        if (n == 13 && std::memcmp(&pkt[5], handshake, 6) == 0 && (pkt[4] & 0xF0) == 0x70) {
            // The answer names the phase it acknowledges and the next one follows: 0x72 moves on
            // to 0x73. Reaching 0x7B sets the remaining time to 164 frames, about 3.7 s.
            bind_phase = static_cast<uint8_t>(pkt[4] + 1);
            if (bind_phase == BIND_PHASE_LAST) bind_counter = 164;
        }
    } else if (n == HITEC_TELEM_LEN && pkt[4] == 0 && pkt[12] == 0) {
        HITEC_ParseTelemetry(std::span<const uint8_t>(pkt, n));
    }
}

// One frame is phases 2 to 8: 462 + 4 * 2736 + 4636 + 6458 = 22500 us. Phases 0 and 1 calibrate
// beforehand, and run again after a tuning change or the end of binding.
uint16_t hitec_callback() {
    switch (phase) {
        case 0:
            rf_init();
            // A tuning change while binding also comes through here, and so restarts the handshake
            // and its 444 frames, about 10 s.
            bind_phase = BIND_PHASE_FIRST;
            if (bind_in_progress) {
                bind_counter = 444;
                rf_ch_num = BIND_HOPS;
            } else {
                bind_counter = 0;
                rf_ch_num = NUM_HOPS;
                // Has to follow rf_init, whose register table would overwrite these two; binding
                // keeps the table's sync word.
                CC2500_WriteReg(CC2500_05_SYNC0, rx_tx_addr[2]);
                CC2500_WriteReg(CC2500_04_SYNC1, rx_tx_addr[3]);
            }
            hopping_frequency_no = 0;
            tune_chan();
            phase = 1;
            return 2000;
        case 1:
            calData[hopping_frequency_no] = CC2500_ReadReg(CC2500_25_FSCAL1);
            if (++hopping_frequency_no < rf_ch_num) {
                tune_chan();
            } else {
                hopping_frequency_no = 0;
                phase = 2;
            }
            return 2000;
        case 2:
            if (CC2500_FollowFineTune(fine, freq_fine())) {
                // A new tuning means a new calibration of every channel.
                phase = 0;
                return 462;
            }
            change_chan_fast();
            // From here the index points at the next hop, while this frame still goes out on the
            // channel just set.
            if (++hopping_frequency_no >= rf_ch_num) hopping_frequency_no = 0;
            CC2500_SetPower(Model.tx_power);
            // The frame before ended in receive mode.
            CC2500_SetTxRxMode(MODE_TX);
            build_packet();
            phase = 3;
            return 462;
        case 3:
        case 4:
        case 5:
        case 6:
            send_packet();
            phase++;
            return 2736;
        case 7:
            CC2500_SetTxRxMode(MODE_RX);
            CC2500_Strobe(CC2500_SRX);
            phase = 8;
            return 4636;
        default:
            read_answer();
            // Discards what read_answer leaves behind when it returns early.
            CC2500_Strobe(CC2500_SFRX);
            phase = 2;
            // Ends binding by count, whether or not a receiver answered. Phase 0 then changes to
            // the 21 own channels and the own sync word, and calibrates afresh.
            if (bind_counter && --bind_counter == 0) {
                bind_in_progress = false;
                PROTOCOL_SetBindState(0);
                phase = 0;
            }
            return 6458;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    bind_in_progress = bind;
    if (bind) PROTOCOL_SetBindState(0xFFFFFFFF);
    fine = freq_fine();
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    F5_frame = false;
    F5_counter = 0;
    rf_channels();
    phase = 0;
    CLOCK_StartTimer(10000, hitec_callback);
}
}  // namespace

constexpr ProtoDesc Hitec_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = hitec_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

intptr_t Hitec_Cmds(ProtoCommand cmd) { return PROTO_Command(Hitec_Desc, cmd); }
