/*
 * Sends eight channels in 20-byte packets and listens for the receiver's telemetry in every fourth
 * slot. After binding, the callback cycles through states 11 to 15: three transmissions, a retune
 * for reception, and the start of reception, whose result is read on return to state 11. The hop
 * counter gives the channel for both directions and is sent in the data packets. Received packets
 * pass through one parser, which updates the telemetry values, feeds the hub stream and keeps the
 * sequence number that goes back to the receiver.
 */
#include "protocol/frsky2way_cc2500.h"

#include <array>
#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/cc2500.h"
#include "protocol/channel_scale.h"
#include "protocol/frsky_common.h"
#include "protocol/frsky_hub_telemetry.h"
#include "protocol/proto_desc.h"

namespace {
constexpr int MAX_CHANNELS = 8;
constexpr int PACKET_SIZE = 20;
constexpr int RX_SIZE = 39;  // the largest receive count the callback accepts
// States 0 to 9 send one bind packet each. State 10 is also the entry point of a start without
// binding, and 11 to 15 form the running cycle.
constexpr uint8_t BIND_DONE = 10;
// 188 is four times the 47 hops, so the channel order runs on without a jump when the counter
// wraps.
constexpr uint8_t HOP_COUNTER_MOD = 188;
constexpr uint8_t NUM_HOPS = 47;
constexpr uint8_t COARSE_BASE = 0x27;
constexpr uint8_t CRC_OK = 0x80;

// clang-format off
const char* const frsky_opts[] = {
    "Telemetry",   "On",   "Off",  nullptr,
    "Freq-Fine",   "-127", "127",  nullptr,
    "Freq-Coarse", "-127", "127",  nullptr,
    "AD2GAIN",     "1",    "255",  nullptr,
    "RSSIChan",    "None", "LastChan", nullptr,
    nullptr,
};
// clang-format on

// The receiver packets of this build's telemetry test, checked after every
// real read in turn (bytes 1-2 are replaced by the identifier).
// clang-format off
constexpr uint8_t telem_test[][PACKET_SIZE] = {
    {0x11, 0x5A, 0xDF, 0x45, 0x00, 0x4B, 0x0A, 0x00, 0x10, 0x46, 0x00, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x40, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x01, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x4C, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x02, 0x05, 0xEC, 0xFF, 0x5E, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x3E, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x03, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x4D, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x04, 0x05, 0xEC, 0xFF, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x10, 0x46, 0x3E, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x05, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x4D, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x06, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0x3E, 0xAF},
    {0x11, 0x5A, 0xDF, 0x47, 0x00, 0x4B, 0x0A, 0x07, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x4D, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x00, 0x10, 0x46, 0x00, 0x5E, 0x21, 0x64, 0x00, 0x5E, 0x02, 0x1A, 0x4B, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x01, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x3F, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4C, 0x0A, 0x02, 0x05, 0xEC, 0xFF, 0x5E, 0x10, 0x46, 0x00, 0x5E, 0x21, 0x1A, 0x4B, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x03, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x3E, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x04, 0x05, 0xEC, 0xFF, 0x5E, 0x04, 0x64, 0x00, 0x5E, 0x10, 0x46, 0x4A, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x05, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x41, 0xAE},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x0A, 0x06, 0x10, 0x46, 0x00, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0x4A, 0xAD},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4A, 0x0A, 0x07, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x41, 0xAC},
    {0x11, 0x5A, 0xDF, 0x44, 0x00, 0x4B, 0x00, 0x00, 0xFF, 0x5E, 0x02, 0x1A, 0x00, 0x5E, 0x05, 0xEC, 0xFF, 0x5E, 0x49, 0xAE},
};
// clang-format on
constexpr size_t NUM_TELEM_TEST = sizeof telem_test / sizeof telem_test[0];

uint8_t packet[PACKET_SIZE];
uint8_t rx[RX_SIZE];
uint8_t state;
uint32_t fixed_id;
uint8_t counter;
// The last telemetry sequence number accepted; it is sent back in byte 4 of each data packet.
uint8_t sequence;
FrskyTuning tuning{.freq0_offset = COARSE_BASE};
size_t telem_test_next;
FrskyHubStream hub;
FrskyTelemetry sensors;

int16_t opt(int n) { return Model.protocol_opts[n]; }
uint8_t id_low() { return static_cast<uint8_t>(fixed_id); }
uint8_t id_high() { return static_cast<uint8_t>(fixed_id >> 8); }

// Steps of 30 modulo 235 spread neighbouring hops apart: 7 gives 210 and 8 gives 5. The three
// exceptions are raised by one, so 3 gives 91 rather than 90. Numbers 48 and 49, reached by the
// last bind packet, yield 0.
uint8_t get_chan_num(unsigned i) {
    if (i >= 48) return 0;
    const unsigned ch = i * 30 % 235 + ((i == 3 || i == 23 || i == 47) ? 1 : 0);
    return static_cast<uint8_t>(ch);
}
uint8_t hop_channel() { return get_chan_num(counter % NUM_HOPS); }

// Runs at each start and again when binding ends, because the address differs: 0x03 while binding,
// the low ID byte afterwards. fixed_id and tuning must be set beforehand.
void frsky2way_init(bool bind) {
    CC2500_Reset();
    // clang-format off
    const CcReg front[] = {
        {0x17, 0x0C}, {0x18, 0x18}, {0x06, 0x19}, {0x07, 0x04}, {0x08, 0x05}, {0x3E, 0xFF},
        {0x0B, 0x08}, {CC2500_0C_FSCTRL0, tuning.fine}, {0x0D, 0x5C}, {0x0E, 0x76},
        {CC2500_0F_FREQ0, tuning.freq0()}, {0x10, 0xAA}, {0x11, 0x39}, {0x12, 0x11},
        {0x13, 0x23}, {0x14, 0x7A}, {0x15, 0x42},
    };
    // clang-format on
    FRSKY_WriteSetUp(front, bind ? 0x43 : 0x03);
    CC2500_SetTxRxMode(MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : id_low());
    // This value makes the chip append two status bytes to a received packet, signal strength and
    // then link quality with the CRC flag, which the parser expects at the end.
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x04);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(CC2500_SFRX);
}

void build_bind_packet() {
    std::memset(packet, 0, sizeof packet);
    packet[0] = 0x11;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = id_low();
    packet[4] = id_high();
    // Each bind packet carries five entries of the hop table, starting at k. State 1 gives k = 5
    // and the channels 150, 180, 210, 5, 35.
    const unsigned k = (state % 10) * 5u;
    packet[5] = static_cast<uint8_t>(k);
    for (unsigned i = 0; i < 5; i++) packet[6 + i] = get_chan_num(k + i);
    packet[17] = 0x01;
}

void build_data_packet() {
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    uint16_t w[MAX_CHANNELS];
    for (int i = 0; i < MAX_CHANNELS; i++) w[i] = FRSKY_D8Word(i, count);
    // The last channel in use is replaced by the received signal strength: 75 becomes 75 * 11 +
    // 1650 = 2475. The upper limit keeps it within the 12 bits a channel has, and the count test
    // prevents an index of -1.
    if (opt(FRSKY2WAY_OPT_RSSICHAN) == 1 && count > 0)
        w[count - 1] = static_cast<uint16_t>(
            PROTO_Clamp(int64_t{Telemetry.value[TELEM_FRSKY_RSSI]} * 11 + 1650, 0, 0x0FFF));
    packet[0] = 0x11;
    packet[1] = id_low();
    packet[2] = id_high();
    packet[3] = counter;
    packet[4] = sequence;
    packet[5] = 0x01;
    // Four 12-bit values take six bytes: four low bytes, then two bytes of paired upper digits.
    // With c[0] = 0x5DC and c[1] = 0x8AB, p[4] becomes 0x85.
    for (int half = 0; half < 2; half++) {
        const uint16_t* c = &w[half * 4];
        uint8_t* p = &packet[6 + half * 6];
        for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(c[i]);
        p[4] = static_cast<uint8_t>(((c[0] >> 8) & 0x0F) | ((c[1] >> 4) & 0xF0));
        p[5] = static_cast<uint8_t>(((c[2] >> 8) & 0x0F) | ((c[3] >> 4) & 0xF0));
    }
}

// The chip goes idle before the channel changes and the receive FIFO is flushed, a strobe meant
// for the idle state. The closing increment moves states 11, 12 and 13 on to the next one.
void send_step() {
    CC2500_Strobe(CC2500_SIDLE);
    FRSKY_FollowTuning(tuning, FRSKY2WAY_OPT_FINE, FRSKY2WAY_OPT_COARSE);
    CC2500_WriteReg(CC2500_0A_CHANNR, hop_channel());
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(CC2500_SFRX);
    build_data_packet();
    FRSKY_Send(packet);
    state++;
}

void check_canned_packet() {
    uint8_t p[PACKET_SIZE];
    std::memcpy(p, telem_test[telem_test_next], sizeof p);
    telem_test_next = (telem_test_next + 1) % NUM_TELEM_TEST;
    // The parser drops packets with a foreign identifier, so the current one is filled in. The
    // length byte 0x11 plus 3 covers all 20 bytes.
    p[1] = id_low();
    p[2] = id_high();
    FRSKY2WAY_ParseTelemetry(std::span<const uint8_t>(p, p[0] + 3u));
}

void receive() {
    const uint8_t len = CC2500_ReadReg(CC2500_3B_RXBYTES);
    // Zero means nothing arrived. The upper limit protects the buffer and also rejects counts with
    // the overflow flag, which is bit 7 of this register.
    if (len >= 1 && len <= RX_SIZE) {
        const uint8_t got = CC2500_ReadPacket(rx, len);
        FRSKY2WAY_ParseTelemetry(std::span<const uint8_t>(rx, got));
    }
    check_canned_packet();
}

uint16_t frsky2way_cb() {
    if (state < BIND_DONE) {
        build_bind_packet();
        FRSKY_SendBind(packet);
        state++;
        return 90;
    }
    // State 15 is left out because it listens on the channel that state 14 has just set. One cycle
    // therefore advances four hops.
    if (state <= 14) counter = static_cast<uint8_t>((counter + 1) % HOP_COUNTER_MOD);
    switch (state) {
        case BIND_DONE:
            PROTOCOL_SetBindState(0);
            frsky2way_init(false);
            counter = 1;
            // Set to 12 so that the increment in send_step leads to 13; the first cycle is shorter
            // by one transmission.
            state = 12;
            send_step();
            return 90;
        case 11:
            // The packet is read before the chip is switched back to transmitting, since send_step
            // flushes the receive FIFO.
            receive();
            CC2500_SetTxRxMode(MODE_TX);
            CC2500_SetPower(Model.tx_power);
            send_step();
            return 90;
        case 12: send_step(); return 90;
        case 13: send_step(); return 75;
        case 14:
            CC2500_SetTxRxMode(MODE_RX);
            CC2500_Strobe(CC2500_SIDLE);
            CC2500_WriteReg(CC2500_0A_CHANNR, hop_channel());
            CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
            state = 15;
            return 13;
        default:
            CC2500_Strobe(CC2500_SRX);
            state = 11;
            return 92;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    FRSKY_TakeTuning(tuning, FRSKY2WAY_OPT_FINE, FRSKY2WAY_OPT_COARSE);
    fixed_id = FRSKY_TxId();
    hub = {};
    sensors.now_ms = CLOCK_getms();
    FRSKY_StartTelemetry(sensors);
    // The next number expected is then 9. A first packet with any other number makes the parser
    // adopt that number and restart the hub stream.
    sequence = 8;
    counter = 0;
    telem_test_next = 0;
    frsky2way_init(bind);
    state = FRSKY_FirstState(bind, BIND_DONE);
    CLOCK_StartTimer(100, frsky2way_cb);
}
}  // namespace

// Accepts a length byte, that many payload bytes and the two status bytes, so a length of 17 needs
// 20 bytes. Testing the size first keeps an empty span from being read, and requiring more than 4
// payload bytes makes p[3] to p[5] valid. A rejected packet changes neither the values nor the
// sequence.
bool FRSKY2WAY_ParseTelemetry(std::span<const uint8_t> p) {
    const size_t len = p.size();
    if (len < 3 || p[0] + 3u != len || p[0] <= 4) return false;
    const uint8_t last = p[len - 1];
    if (!(last & CRC_OK) || p[1] != id_low() || p[2] != id_high()) return false;
    sensors.now_ms = CLOCK_getms();
    // Read for each packet, so a new gain setting applies without a restart.
    sensors.ad2gain = opt(FRSKY2WAY_OPT_AD2GAIN);
    // Integer arithmetic drops the fraction: 69 * 52 / 10 gives 358.
    FRSKY_SetValue(TELEM_FRSKY_VOLT1, p[3] * 52 / 10);
    FRSKY_SetValue(TELEM_FRSKY_VOLT2, p[4] * sensors.ad2gain * 132 / 1000);
    FRSKY_SetValue(TELEM_FRSKY_RSSI, p[5]);
    FRSKY_SetLinkValues(p[len - 2], last);
    // p[6] counts the hub bytes that start at p[8]. The upper limit keeps them clear of the status
    // bytes: with p[0] = 17 at most 10 are taken, p[8] to p[17]. A packet without hub bytes still
    // returns true and leaves the sequence alone.
    if (p[0] > 6 && p[6] >= 1 && p[6] <= p[0] - 7) {
        sequence = static_cast<uint8_t>((sequence + 1) % 32);
        // A gap means hub bytes were lost, so a half-read item is dropped and counting resumes
        // from the received number.
        if (p[7] != sequence) {
            hub.state = 0;
            sequence = p[7];
        }
        FRSKY_ParseHubStream(hub, sensors, p.subspan(8, p[6]));
    }
    return true;
}

constexpr ProtoDesc FRSKY2WAY_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = frsky_opts,
    .telemetry = ProtoRule::OptionIs,
    .telemetry_option = {FRSKY2WAY_OPT_TELEMETRY, 0},
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

// Commands go through the FrSky handler rather than PROTO_Command, with the sensor state handed
// over as well.
intptr_t FRSKY2WAY_Cmds(ProtoCommand cmd) { return FRSKY_Command(FRSKY2WAY_Desc, sensors, cmd); }
