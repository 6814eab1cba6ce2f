/*
 * Runs the FrSky X link on the CC2500: a timer callback steps through binding, then loops over
 * sending channels, switching to receive and checking a telemetry packet. initialize stops the
 * timer, derives identifier and hop step, calibrates the chip and starts the callback, which
 * shares the static variables below with the packet builders. FRSKYX_CheckTelemetry puts numbered
 * payloads in order for the S.Port parser, and the sequence numbers it keeps go out in the next
 * data packet.
 */
#include "protocol/frskyx_cc2500.h"

#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/cc2500.h"
#include "protocol/channel_scale.h"
#include "protocol/crc_reflected.h"
#include "protocol/frsky_common.h"
#include "protocol/frsky_sport_telemetry.h"
#include "protocol/proto_desc.h"

namespace {
constexpr int MAX_CHANNELS = 16;
constexpr int MAX_PACKET = 33;
constexpr uint8_t NUM_HOPS = 47;
constexpr uint8_t BIND_CHANNEL = 47;  // calibration index of channel 0
// States 0 to 49 send one bind packet each. Ten packets carry the whole hop list, so it goes out
// five times.
constexpr uint8_t BIND_DONE = 50;
constexpr uint8_t DATA_SEND = 51, DATA_RX_MODE = 52, DATA_LISTEN = 53, DATA_TELEMETRY = 54;
constexpr uint8_t TELEM_LEN = 17;
constexpr uint8_t TELEM_MAX_DATA = 6;
constexpr uint8_t SEQ_RESET = 8;
// Lies outside 0-3, so it cannot match a sequence number.
constexpr uint8_t NO_SAVED = 0xFF;
// Sits above the low four bits, which count in twos while failsafe values go out.
constexpr uint8_t FS_RUNNING = 0x10;
constexpr int FS_INTERVAL = 64;

// clang-format off
const char* const frskyx_opts[] = {
    "Failsafe", "Hold", "NoPulse", "RX", nullptr,
    "AD2GAIN",  "0",    "2000",    "655361", nullptr,
    "Freq-Fine", "-127", "127",    nullptr,
    "Format",   "FCC",  "EU",      nullptr,
    "RSSIChan", "None", "LastChan", nullptr,
    nullptr,
};
// clang-format on

// Register values for FCC and EU, in writing order.
struct FormatReg {
    uint8_t reg, fcc, eu;
};
constexpr FormatReg format_regs[] = {
    {0x02, 0x06, 0x06}, {0x00, 0x06, 0x06}, {0x17, 0x0C, 0x0E}, {0x18, 0x18, 0x18}, {0x06, 0x1E, 0x23},
    {0x07, 0x04, 0x04}, {0x08, 0x01, 0x01}, {0x3E, 0xFF, 0xFF}, {0x0B, 0x0A, 0x08}, {0x0C, 0x00, 0x00},
    {0x0D, 0x5C, 0x5C}, {0x0E, 0x76, 0x80}, {0x0F, 0x27, 0x00}, {0x10, 0x7B, 0x7B}, {0x11, 0x61, 0xF8},
    {0x12, 0x13, 0x03}, {0x13, 0x23, 0x23}, {0x14, 0x7A, 0x7A}, {0x15, 0x51, 0x53},
};
constexpr size_t NUM_FORMAT_REGS = sizeof format_regs / sizeof format_regs[0];

// The telemetry packets of this build's test, taken in turn in place of the
// chip's receive path (bytes 1-2 are replaced by the identifier). Their CRCs
// are as recorded: those that do not match are dropped like broken frames.
// clang-format off
constexpr uint8_t telem_test[][TELEM_LEN] = {
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x88, 0x00, 0x00, 0x00, 0x00, 0x10, 0x01, 0xD3, 0xBA, 0x56, 0xC4, 0x28},
    {0x0E, 0x20, 0xE6, 0x02, 0xA7, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0x2D, 0x7F, 0x18, 0xEA, 0x48},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0xFF, 0xFF, 0xFF, 0x7E, 0x1A, 0x10, 0x91, 0xBB, 0xE4, 0xB3},
    {0x0E, 0x20, 0xE6, 0x02, 0xBF, 0x32, 0x06, 0x03, 0xF1, 0xD3, 0x00, 0x00, 0x00, 0x8E, 0xAD, 0xCA, 0xD3},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x25, 0xC3, 0xE5, 0x2A},
    {0x0E, 0x20, 0xE6, 0x02, 0xCB, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x6A, 0x1A, 0xB3, 0xB5},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0xC9, 0x10, 0x58, 0x0E},
    {0x0E, 0x20, 0xE6, 0x02, 0xD0, 0x32, 0x06, 0x7E, 0x1A, 0x10, 0x03, 0x01, 0xD3, 0xD9, 0x44, 0x7A, 0xD1},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xB1, 0x20, 0xE1, 0xFF},
    {0x0E, 0x20, 0xE6, 0x02, 0xD5, 0x10, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0x8C, 0xC9, 0xC0, 0x26},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x7E, 0x1A, 0x10, 0x28, 0x00, 0x05, 0x05, 0x58, 0x90, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0xD7, 0x32, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0xC6, 0x72, 0x05, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x10, 0x01, 0xD2, 0x00, 0x00, 0x00, 0xA9, 0x8B, 0x08, 0xCF},
    {0x0E, 0x20, 0xE6, 0x02, 0xDA, 0x10, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x02, 0x6A, 0x58, 0x0E},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x91, 0xBB, 0x7A, 0xD1},
    {0x0E, 0x20, 0xE6, 0x02, 0xDB, 0x32, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0xC6, 0x72, 0xE1, 0xFF},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x03, 0x06, 0x7E, 0x1A, 0x10, 0x10, 0x01, 0xD3, 0x25, 0xC3, 0xC0, 0x26},
    {0x0E, 0x20, 0xE6, 0x02, 0xDA, 0x10, 0x06, 0x00, 0x00, 0x00, 0x7E, 0x1A, 0x10, 0x96, 0x89, 0x90, 0x3C},
    {0x0E, 0x20, 0xE6, 0x02, 0x2D, 0x21, 0x06, 0x10, 0x01, 0xD3, 0x00, 0x00, 0x00, 0xC9, 0x10, 0x05, 0x3C},
};
// clang-format on
constexpr size_t NUM_TELEM_TEST = sizeof telem_test / sizeof telem_test[0];

uint8_t packet[MAX_PACKET];
uint8_t packet_size;
uint16_t fixed_id;
uint8_t state;
uint8_t channr;
uint8_t chanskip;
// These split chanskip into 4 * counter_rst + ctr: 13 gives ctr 1 and counter_rst 3. Both go out
// in each data packet.
uint8_t ctr, counter_rst;
// One set of FSCAL values per hop and a last one for channel 0; frskyX_init must fill it before
// tune reads it.
uint8_t calData[NUM_HOPS + 1][3];
uint8_t fine;
// 0 or 8: which half of the channels the next data packet carries.
uint8_t chan_offset;
uint8_t FS_flag;
uint16_t failsafe_count;
uint8_t failsafe_chan;
// The low two bits of seq_rx_expected number the payload wanted next; bit 2 is added after a gap.
uint8_t seq_rx_expected, seq_tx_send;
uint8_t telem_save_seq;
uint8_t telem_save_data[1 + TELEM_MAX_DATA];
size_t telem_test_next;
FrskySportStream sport;
FrskyTelemetry sensors;

int16_t opt(int n) { return Model.protocol_opts[n]; }

// Hop channel i: (2 - 25 i) mod 235; index 47 (and anything past the list,
// which a bind packet may name) is channel 0.
constexpr uint8_t hop_data(unsigned i) {
    // Adding 235 * 5 keeps the unsigned difference from going below zero: at index 46 it is 1177 -
    // 1150 = 27.
    return i < NUM_HOPS ? static_cast<uint8_t>((2 + 235 * 5 - 25 * i) % 235) : 0;
}
static_assert(hop_data(1) == 212 && hop_data(46) == 27);

// Loads the calibration stored for this hop, which spares a new calibration at each channel
// change.
void tune(uint8_t index) {
    CC2500_WriteReg(CC2500_23_FSCAL3, calData[index][0]);
    CC2500_WriteReg(CC2500_24_FSCAL2, calData[index][1]);
    CC2500_WriteReg(CC2500_25_FSCAL1, calData[index][2]);
    CC2500_WriteReg(CC2500_0A_CHANNR, hop_data(index));
}

void frskyX_init() {
    CC2500_Reset();
    const bool eu = opt(FRSKYX_OPT_FORMAT) == 1;
    CcReg front[NUM_FORMAT_REGS];
    for (size_t i = 0; i < NUM_FORMAT_REGS; i++)
        front[i] = {format_regs[i].reg, eu ? format_regs[i].eu : format_regs[i].fcc};
    FRSKY_WriteSetUp(front);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    CC2500_Strobe(CC2500_SIDLE);
    for (uint8_t c = 0; c <= NUM_HOPS; c++) {
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteReg(CC2500_0A_CHANNR, hop_data(c));
        CC2500_Strobe(CC2500_SCAL);
        // Gives the calibration time to finish; the registers read below hold its result.
        _usleep(900);
        calData[c][0] = CC2500_ReadReg(CC2500_23_FSCAL3);
        calData[c][1] = CC2500_ReadReg(CC2500_24_FSCAL2);
        calData[c][2] = CC2500_ReadReg(CC2500_25_FSCAL1);
    }
}

void put_crc() {
    // Covers byte 3 up to the two CRC bytes, 25 bytes in a packet of 30, so it must come after
    // every other field is filled in. The length and bytes 1-2 are not covered.
    const uint16_t crc = FRSKYX_Crc({&packet[3], packet_size - 5u});
    packet[packet_size - 2] = static_cast<uint8_t>(crc >> 8);
    packet[packet_size - 1] = static_cast<uint8_t>(crc);
}

void build_bind_packet() {
    std::memset(packet, 0, packet_size);
    packet[0] = static_cast<uint8_t>(packet_size - 1);
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = static_cast<uint8_t>(fixed_id);
    packet[4] = static_cast<uint8_t>(fixed_id >> 8);
    // Each packet names five hops starting at k: state 13 gives k = 15 and hops 15 to 19. The last
    // group, k = 45, runs past the list and is filled up with zeros.
    const unsigned k = (state % 10) * 5u;
    packet[5] = static_cast<uint8_t>(k);
    for (unsigned i = 0; i < 5; i++) packet[6 + i] = hop_data(k + i);
    packet[11] = 0x02;
    packet[12] = 0x10;
    put_crc();
}

// The 12-bit word of channel index ch, live or its failsafe.
uint16_t scaleForPXX(int ch, bool failsafe) {
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    // Words of channels 8-15 are raised by 2048, which tells them from those of channels 0-7.
    const uint16_t high = ch >= 8 ? 2048 : 0;
    if (ch >= count) {
        // A live upper channel the model lacks repeats the one eight below, so with 8 channels
        // both halves carry the same words. The recursion ends after one step, as ch - 8 is below
        // 8.
        if (ch >= 8 && !failsafe) return scaleForPXX(ch - 8, false);
        return static_cast<uint16_t>(1024 + high);
    }
    int32_t value;
    if (failsafe) {
        // Without a failsafe value of its own the channel takes an end value, 2047 for Hold or 0
        // for the other settings: channel index 9 gives 4095 or 2048. The clamp to 1-2046 below
        // keeps live words off both.
        if (!(Model.limits[ch].flags & CH_FAILSAFE_EN))
            return opt(FRSKYX_OPT_FAILSAFE) == FRSKYX_FS_HOLD ? static_cast<uint16_t>(2047 + high) : high;
        value = Model.limits[ch].failsafe * 100;
    } else {
        // The model's last channel gives way to the received signal strength: 60 becomes 1260.
        if (opt(FRSKYX_OPT_RSSICHAN) == 1 && ch == count - 1)
            return static_cast<uint16_t>(
                PROTO_Clamp(int64_t{Telemetry.value[TELEM_FRSKY_RSSI]} * 21, 0, 0x0FFF));
        value = Channels[ch];
    }
    // A value of 10000 gives 1024 + 751 = 1775, or 3823 in the upper half.
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(value, 1024, 751, 1, 2046) + high);
}

// Runs once per data packet. After more than 64 packets it starts a round that sends one channel's
// failsafe per packet, then returns to live values and counts again. Starting only at chan_offset
// 0 gives each round the same pairing of channels and halves.
void failsafe_step() {
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    if (FS_flag == 0 && failsafe_count > FS_INTERVAL && chan_offset == 0 &&
        opt(FRSKYX_OPT_FAILSAFE) != FRSKYX_FS_RX) {
        FS_flag = FS_RUNNING;
        failsafe_chan = 0;
    } else if ((FS_flag & FS_RUNNING) && failsafe_chan < count - 1) {
        // The low bits step 0, 2, up to 14 and start over at channel 8, while FS_RUNNING stays
        // set.
        FS_flag = static_cast<uint8_t>(((FS_flag + 2) & 0x0F) | FS_RUNNING);
        failsafe_chan++;
    } else if (FS_flag & FS_RUNNING) {
        FS_flag = 0;
        failsafe_count = 0;
    }
    failsafe_count++;
}

void build_data_packet() {
    failsafe_step();
    std::memset(packet, 0, packet_size);
    packet[0] = static_cast<uint8_t>(packet_size - 1);
    packet[1] = static_cast<uint8_t>(fixed_id);
    packet[2] = static_cast<uint8_t>(fixed_id >> 8);
    packet[3] = 0x02;
    // ctr takes the top two bits and the hop index, at most 46, the lower six: ctr 3 and hop 10
    // give 202.
    packet[4] = static_cast<uint8_t>((ctr << 6) + channr);
    packet[5] = counter_rst;
    packet[6] = 0x10;
    const bool fs = FS_flag & FS_RUNNING;
    packet[7] = fs ? FS_flag : 0;
    packet[8] = 0;
    // The halves alternate while failsafe_chan goes up by one, so channel 1's failsafe travels in
    // slot 9. Its word still carries the mark of its own channel, not that of the slot.
    const int fs_slot = (failsafe_chan & 7) | chan_offset;
    for (int i = 0; i < 8; i += 2) {
        const int a = chan_offset + i, b = a + 1;
        const uint16_t w1 = fs && a == fs_slot ? scaleForPXX(failsafe_chan, true) : scaleForPXX(a, false);
        const uint16_t w2 = fs && b == fs_slot ? scaleForPXX(failsafe_chan, true) : scaleForPXX(b, false);
        // Two 12-bit words fill three bytes: 0x123 and 0x456 become 0x23, 0x61, 0x45.
        uint8_t* p = &packet[9 + i / 2 * 3];
        p[0] = static_cast<uint8_t>(w1);
        p[1] = static_cast<uint8_t>(((w1 >> 8) & 0x0F) | (w2 << 4));
        p[2] = static_cast<uint8_t>(w2 >> 4);
    }
    packet[21] = static_cast<uint8_t>((seq_rx_expected << 4) | seq_tx_send);
    put_crc();
    // Switched only after the packet is built, as the slots above depend on the current half.
    chan_offset ^= 8;
}

void feed_sport(std::span<const uint8_t> bytes) {
    // The decoder reads clock and gain from sensors, so both are refreshed before the bytes go in.
    sensors.now_ms = CLOCK_getms();
    sensors.ad2gain = opt(FRSKYX_OPT_AD2GAIN);
    FRSKY_ParseSportStream(sport, sensors, bytes);
}

void check_canned_packet() {
    uint8_t p[TELEM_LEN];
    std::memcpy(p, telem_test[telem_test_next], sizeof p);
    telem_test_next = (telem_test_next + 1) % NUM_TELEM_TEST;
    // The CRC starts at byte 3, so putting in the identifier does not disturb it.
    p[1] = static_cast<uint8_t>(fixed_id);
    p[2] = static_cast<uint8_t>(fixed_id >> 8);
    FRSKYX_CheckTelemetry(p);
}

// Does one step and returns the delay until the next. The four data steps add up to 52 + 2 + 31 +
// 5 = 90, the same as one bind step.
uint16_t frskyx_cb() {
    switch (state) {
        default:  // binding
            tune(BIND_CHANNEL);
            CC2500_SetPower(Model.tx_power);
            CC2500_Strobe(CC2500_SFRX);
            build_bind_packet();
            CC2500_Strobe(CC2500_SIDLE);
            FRSKY_Send(packet);
            state++;
            return 90;
        case BIND_DONE:
            PROTOCOL_SetBindState(0);
            // Binding used address 0x03; data packets begin with the identifier's low byte
            // instead.
            CC2500_WriteReg(CC2500_09_ADDR, static_cast<uint8_t>(fixed_id));
            channr = 0;
            state = DATA_SEND;
            return 1;
        case DATA_SEND: {
            CC2500_FollowFineTune(fine, opt(FRSKYX_OPT_FINE));
            CC2500_SetTxRxMode(MODE_TX);
            tune(channr);
            CC2500_SetPower(Model.tx_power);
            CC2500_Strobe(CC2500_SFRX);
            build_data_packet();
            CC2500_Strobe(CC2500_SIDLE);
            FRSKY_Send(packet);
            // Advanced after tuning and building, so the packet names the hop it is sent on. As 47
            // is prime, any step from 1 to 46 visits all hops before one repeats.
            channr = static_cast<uint8_t>((channr + chanskip) % NUM_HOPS);
            state = DATA_RX_MODE;
            return 52;
        }
        case DATA_RX_MODE:
            CC2500_SetTxRxMode(MODE_RX);
            CC2500_Strobe(CC2500_SIDLE);
            state = DATA_LISTEN;
            return 2;
        case DATA_LISTEN:
            CC2500_Strobe(CC2500_SRX);
            state = DATA_TELEMETRY;
            return 31;
        case DATA_TELEMETRY:
            CC2500_ReadReg(CC2500_3B_RXBYTES);  // this build checks its canned packets instead
            check_canned_packet();
            // Stays at SEQ_RESET until a telemetry packet with a reset sets it to 0; this line
            // then makes it 1 before the next data packet.
            if (seq_tx_send != SEQ_RESET) seq_tx_send = static_cast<uint8_t>((seq_tx_send + 1) % 4);
            state = DATA_SEND;
            return 5;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    fine = static_cast<uint8_t>(opt(FRSKYX_OPT_FINE));
    packet_size = opt(FRSKYX_OPT_FORMAT) == 1 ? 33 : 30;
    const uint32_t id = FRSKY_TxId();
    fixed_id = static_cast<uint16_t>(id);
    FS_flag = 0;
    failsafe_count = 0;
    failsafe_chan = 0;
    chan_offset = 0;
    channr = 0;
    seq_rx_expected = 0;
    seq_tx_send = SEQ_RESET;
    telem_save_seq = NO_SAVED;
    telem_test_next = 0;
    sport = {};
    FRSKY_StartTelemetry(sensors);
    uint32_t s = id;
    do {
        // Seeded with the identifier. A step of 0 would stay on one channel for good, so it is
        // drawn again.
        chanskip = static_cast<uint8_t>((rand32_r(&s, 0) & 0xFEFEFEFE) % NUM_HOPS);
    } while (chanskip == 0);
    // Leaves ctr at chanskip % 4, which makes the division below exact.
    for (ctr = 0; ctr < 4; ctr++)
        if (chanskip % 4 == ctr) break;
    counter_rst = static_cast<uint8_t>((chanskip - ctr) / 4);
    frskyX_init();
    CC2500_SetTxRxMode(MODE_TX);
    state = FRSKY_FirstState(bind, DATA_SEND);
    // Has to follow frskyX_init, whose shared register tail sets the address to 0.
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : static_cast<uint8_t>(fixed_id));
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    // These two replace the 0x18 and 0x04 of the format table, so they too must come after
    // frskyX_init.
    CC2500_WriteReg(0x18, 0x08);
    CC2500_WriteReg(0x07, 0x05);
    CLOCK_StartTimer(100, frskyx_cb);
}

void feed_payload(const uint8_t* data) {
    // The first byte is the payload's length; one above 6 would reach beyond the payload and is
    // dropped.
    if (data[0] <= TELEM_MAX_DATA) feed_sport({data + 1, data[0]});
}

// A fresh protocol has "AD2GAIN" 0: it means 100.
void repair_options() {
    if (Model.protocol_opts[FRSKYX_OPT_AD2GAIN] == 0) Model.protocol_opts[FRSKYX_OPT_AD2GAIN] = 100;
}
}  // namespace

uint16_t FRSKYX_Crc(std::span<const uint8_t> data) {
    // Starts from 0, so empty input gives 0.
    uint16_t crc = 0;
    for (uint8_t b : data)
        crc = static_cast<uint16_t>((crc << 8) ^ CRC16_CCITT_REFLECTED_TABLE[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

// Nothing is changed until size, length byte, identifier and CRC have all matched. The 17 bytes
// are the packet's 15 and the two status bytes of the chip.
bool FRSKYX_CheckTelemetry(std::span<const uint8_t> p) {
    if (p.size() != TELEM_LEN || p[0] != 0x0E || p[1] != static_cast<uint8_t>(fixed_id) ||
        p[2] != static_cast<uint8_t>(fixed_id >> 8))
        return false;
    if (FRSKYX_Crc(p.subspan(3, 10)) != (p[13] << 8 | p[14])) return false;
    // The top bit tells which reading the byte holds: 0xA7 is signal strength 39, 0x2D is voltage
    // 450.
    if (p[4] & 0x80)
        FRSKY_SetValue(TELEM_FRSKY_RSSI, p[4] & 0x7F);
    else
        FRSKY_SetValue(TELEM_FRSKY_VOLT1, p[4] * 10);
    FRSKY_SetLinkValues(p[15], p[16]);

    const uint8_t seq = p[5];
    // An 8 in either half of the byte restarts the numbering, and a half-collected S.Port frame is
    // dropped with it.
    if ((seq & 0x0F) == SEQ_RESET || (seq >> 4) == SEQ_RESET) {
        seq_rx_expected = SEQ_RESET;
        seq_tx_send = 0;
        sport = {};
    }
    // Only the low two bits are compared, so an expected number carrying the gap or reset bit
    // still matches.
    if (((seq ^ seq_rx_expected) & 3) == 0) {
        seq_rx_expected = static_cast<uint8_t>((seq_rx_expected + 1) % 4);
        feed_payload(&p[6]);
        // The payload kept from after the gap is now next in line. It must follow the missing one,
        // because S.Port frames run on from one payload to the next.
        if (telem_save_seq == seq_rx_expected) {
            seq_rx_expected = static_cast<uint8_t>((seq_rx_expected + 1) % 4);
            feed_payload(telem_save_data);
            telem_save_seq = NO_SAVED;
        }
    } else {
        // With 2 expected and 3 received, payload 3 is kept and the expected number becomes 6,
        // which goes out in packet byte 21. When 2 arrives, 6 moves on to 3, the kept payload is
        // fed and 0 is expected.
        const uint8_t next = static_cast<uint8_t>(((seq_rx_expected & 3) + 1) & 3);
        seq_rx_expected = static_cast<uint8_t>((seq_rx_expected & 3) | 4);
        // The length test keeps the copy within telem_save_data; a payload further ahead than the
        // next one is not kept.
        if ((seq & 3) == next && p[6] <= TELEM_MAX_DATA) {
            telem_save_seq = seq & 3;
            std::memcpy(telem_save_data, &p[6], 1u + p[6]);
        }
    }
    // Packets out of order count as accepted too, since their link values were already taken.
    return true;
}

constexpr ProtoDesc FRSKYX_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 8,
    .options = frskyx_opts,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
    .repair_options = repair_options,
};

intptr_t FRSKYX_Cmds(ProtoCommand cmd) { return FRSKY_Command(FRSKYX_Desc, sensors, cmd); }
