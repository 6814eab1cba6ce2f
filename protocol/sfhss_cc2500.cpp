// S-FHSS on the CC2500: eight channels as 12-bit values, four per packet, in
// pairs of packets every 6.8 ms over 30 channels calibrated once at start,
// hopping by a code drawn at each start; fail-safe positions go out in two
// pairs of every 1024. No bind exchange: the receiver learns the identifier
// from ordinary packets.
#include <cstring>
#include <span>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/cc2500.h"
#include "protocol/channel_scale.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 8;
constexpr uint8_t PACKET_SIZE = 13;
constexpr uint8_t NUM_CHANNELS_RF = 30;
constexpr uint8_t NUM_CODES = 28;

enum Option : int { OPT_FREQ_FINE = 0, OPT_FREQ_COARSE = 1 };
enum State : uint8_t { CAL_START, CAL, DATA1, DATA2, TUNE };

const char* const SFHSS_opts[] = {"Freq-Fine", "-127", "127",   nullptr, "Freq-Coarse",
                                  "-127",      "127",  nullptr, nullptr};

// Registers 0x00-0x26: fixed 13-byte packets with CRC.
// clang-format off
constexpr uint8_t init_values[0x27] = {
    0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0x0D, 0x04, 0x0C, 0x29, 0x10, 0x06, 0x00, 0x5C, 0x4E, 0xC4, 0x7C, 0x43, 0x83, 0x23,
    0x3B, 0x44, 0x07, 0x0C, 0x08, 0x1D, 0x1C, 0x43, 0x40, 0x91, 0x57, 0x6B, 0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x11, 0x11,
};
// clang-format on

uint8_t packet[PACKET_SIZE];
uint8_t state;
// Hop index from 0 to 29, not the register value; chan_number turns it into 16 to 190, in steps of
// 6.
uint8_t rf_chan;
uint8_t fhss_code;
uint8_t tx_id[2];
uint8_t tx_power;
uint16_t counter;
uint8_t coarse, fine;
uint8_t rf_cal[NUM_CHANNELS_RF][3];

// A 16-bit identifier with no run of more than seven equal bits.
void get_tx_id() {
    uint32_t a = PROTO_TxIdState(TXID_SEED_ALT, TXID_SERIAL | TXID_FIXED_ID_ALWAYS, 1) & 0xFFFF;
    // w starts with the opposite of the first bit, so that bit never counts as a repeat. After
    // seven equal bits an eighth is inverted: an input of 0 gives 0x0101 and 0xFFFF gives 0xFEFE.
    uint16_t w = (a & 1) ? 0 : 1;
    int run = 0;
    for (int i = 0; i < 16; i++) {
        w = static_cast<uint16_t>((w << 1) | (a & 1));
        a >>= 1;
        if ((w & 1) == ((w >> 1) & 1)) {
            if (++run > 6) {
                w ^= 1;
                run = 0;
            }
        } else {
            run = 0;
        }
    }
    tx_id[0] = static_cast<uint8_t>(w >> 8);
    tx_id[1] = static_cast<uint8_t>(w);
}

void tune_power() { CC2500_FollowPower(tx_power); }

void rf_init() {
    CC2500_Reset();
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteRegisterMulti(0x00, init_values, sizeof init_values);
    CC2500_SetTxRxMode(MODE_TX);
    tx_power = 0xFF;  // the model's level goes in now
    tune_power();
}

uint8_t chan_number() { return static_cast<uint8_t>(rf_chan * 6 + 16); }

// Starts a calibration and returns without waiting; the CAL state reads the result 2000 us later.
void tune_chan() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, chan_number());
    CC2500_Strobe(CC2500_SCAL);
}

// Hops without a new calibration by putting back the three values stored for this channel, so the
// CAL state must have filled rf_cal first.
void tune_chan_fast() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, chan_number());
    CC2500_WriteRegisterMulti(CC2500_23_FSCAL3, rf_cal[rf_chan], 3);
    _usleep(6);
}

void tune_freq() {
    const uint8_t f = static_cast<uint8_t>(Model.protocol_opts[OPT_FREQ_FINE]);
    const uint8_t c = static_cast<uint8_t>(Model.protocol_opts[OPT_FREQ_COARSE]);
    if (f == fine && c == coarse) return;
    fine = f;
    coarse = c;
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    CC2500_WriteReg(CC2500_0F_FREQ0, static_cast<uint8_t>(coarse - 60));
}

// Walks modulo 31 in steps of fhss_code + 2 and passes over 30, which is no channel. With code 3
// the step is 5: 28 goes to 33 - 31 = 2, and 25 goes to 30, then 35, then 4. As 31 is prime, all
// 30 channels come up before one repeats.
void calc_next_chan() {
    rf_chan = static_cast<uint8_t>(rf_chan + fhss_code + 2);
    if (rf_chan > 29) {
        if (rf_chan == 30) rf_chan = static_cast<uint8_t>(rf_chan + fhss_code + 2);
        rf_chan = static_cast<uint8_t>(rf_chan - 31);
    }
}

uint16_t channel_value(int ch) {
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(
        PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)), 1520, -410, 905, 2135));
}

// 3072 - failsafe * 4096 / 1000, at most 0xDFF, for a channel whose limit
// asks for fail-safe; 1024 (no fail-safe) for the others.
uint16_t failsafe_value(int ch) {
    if (ch >= PROTO_NumChannels(MAX_CHANNELS) || !(Model.limits[ch].flags & CH_FAILSAFE_EN)) return 1024;
    // A fail-safe of 0 gives 3072, 100 gives 3072 - 409 = 2663, and -125 gives 3584, which is cut
    // to 3583.
    const int32_t v = 3072 - int32_t{Model.limits[ch].failsafe} * 4096 / 1000;
    return static_cast<uint16_t>(v > 0xDFF ? 0xDFF : v);
}

// `first` is 0 for the first packet of a pair and 1 for the second, so the counter moves on
// between the two. Its lowest bit picks the half: from 0, the packets carry channels 1-4, 5-8,
// 5-8, 1-4.
void build_packet(uint8_t first) {
    uint8_t flags = first;
    counter = static_cast<uint16_t>(counter + first);
    // Counts 1020 to 1023 are the fail-safe window. The packets there whose counter parity equals
    // `first` carry fail-safe values: 1020 with 1021, then 1022 with 1023, each pair on one hop
    // channel. The others carry channel values with neither flag set.
    if ((counter & 0x3FC) != 0x3FC)
        flags |= 2;  // ordinary data
    else if (((counter ^ flags) & 1) == 0)
        flags |= 4;  // fail-safe positions
    counter &= 0x3FF;
    if (counter & 1) flags |= 8;
    const int o = (flags & 8) ? 4 : 0;
    uint16_t c[4];
    for (int i = 0; i < 4; i++) c[i] = (flags & 4) ? failsafe_value(o + i) : channel_value(o + i);
    if ((flags & 4) && !(flags & 8)) c[2] |= 0x800;
    packet[0] = 0x81;
    packet[1] = tx_id[0];
    packet[2] = tx_id[1];
    packet[3] = packet[4] = 0;
    // Four 12-bit values follow the 5-bit hop index without gaps, highest bits first. With rf_chan
    // 4 and c[0] = 1520 (0x5F0), byte 5 is 0x22 and byte 6 is 0xF8.
    packet[5] = static_cast<uint8_t>((rf_chan << 3) | ((c[0] >> 9) & 7));
    packet[6] = static_cast<uint8_t>(c[0] >> 1);
    packet[7] = static_cast<uint8_t>((c[0] << 7) | ((c[1] >> 5) & 0x7F));
    packet[8] = static_cast<uint8_t>((c[1] << 3) | ((c[2] >> 9) & 7));
    packet[9] = static_cast<uint8_t>(c[2] >> 1);
    packet[10] = static_cast<uint8_t>((c[2] << 7) | ((c[3] >> 5) & 0x7F));
    packet[11] = static_cast<uint8_t>((c[3] << 3) | ((fhss_code >> 2) & 7));
    packet[12] = static_cast<uint8_t>((fhss_code << 6) | flags);
}

void send_packet() {
    tune_chan_fast();
    CC2500_WriteData(packet, PACKET_SIZE);
}

uint16_t sfhss_callback() {
    switch (state) {
        case CAL_START:
            rf_chan = 0;
            tune_chan();
            state = CAL;
            return 2000;
        case CAL:
            // Stores the calibration that the previous call started; rf_chan still names its
            // channel.
            CC2500_ReadRegisterMulti(CC2500_23_FSCAL3, rf_cal[rf_chan], 3);
            if (++rf_chan < NUM_CHANNELS_RF) {
                tune_chan();
            } else {
                rf_chan = 0;
                counter = 0;
                state = DATA1;
            }
            return 2000;
        case DATA1:
            build_packet(0);
            send_packet();
            state = DATA2;
            return 1630;
        case DATA2:
            build_packet(1);
            send_packet();
            // Hops after the second packet, so both packets of a pair share a channel.
            calc_next_chan();
            state = TUNE;
            return 2020;
        // Option and power changes reach the chip in the gap between pairs. The delays 1630 + 2020
        // + 3150 make up the 6800 us period.
        default:
            tune_freq();
            tune_power();
            state = DATA1;
            return 3150;
    }
}

void initialize(bool) {
    CLOCK_StopTimer();
    // Matches init_values, where register 0x0C is 0x00 and 0x0F is 0xC4, that is 0 - 60 as a byte;
    // tune_freq then writes nothing until an option differs from 0.
    coarse = fine = 0;
    get_tx_id();
    fhss_code = static_cast<uint8_t>(rand32() % NUM_CODES);
    rf_init();
    state = CAL_START;
    CLOCK_StartTimer(10000, sfhss_callback);
}
}  // namespace

constexpr ProtoDesc SFHSS_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = SFHSS_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

intptr_t SFHSS_Cmds(ProtoCommand cmd) { return PROTO_Command(SFHSS_Desc, cmd); }
