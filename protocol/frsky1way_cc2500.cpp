/*
 * Transmits eight channels one way in 15-byte packets, four channels to a packet, each closed by a
 * CRC byte. A single state number drives the callback: values below 200 send bind packets that
 * spell out the hop channels, 200 ends binding, and 201 to 205 cycle through the data packets. A
 * small generator picks the channel for each data packet, and its current value travels in that
 * packet. Starting takes the tuning and the ID first, since the chip set-up and the CRC start
 * value depend on them.
 */
#include "protocol/frsky1way_cc2500.h"

#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/cc2500.h"
#include "protocol/crc_reflected.h"
#include "protocol/frsky_common.h"
#include "protocol/proto_desc.h"

namespace {
constexpr int MAX_CHANNELS = 8;
constexpr int PACKET_SIZE = 15;
constexpr int BIND_DONE = 200;
constexpr int DATA_FIRST = 201, DATA_LAST = 205;
constexpr uint16_t BIND_DELAY = 0xD0D4;  // 53460
constexpr uint16_t DATA_DELAY = 9006;
constexpr uint8_t COARSE_BASE = 99;  // FREQ0 = coarse - 99
constexpr uint8_t BIND_CRC_INIT = 0x93;
constexpr uint8_t MARK_FIRST = 0x0F, MARK_SECOND = 0xF0, MARK_NONE = 0x00;

// clang-format off
const char* const frsky_opts[] = {
    "Freq-Fine",   "-127", "127", nullptr,
    "Freq-Coarse", "-127", "127", nullptr,
    nullptr,
};
// clang-format on

uint8_t packet[PACKET_SIZE];
int state;
uint16_t fixed_id;
uint8_t crc;
uint32_t seed;
uint8_t channel;
// The cast stores -99 as 157, its value modulo 256, so adding it in eight bits subtracts 99.
FrskyTuning tuning{.freq0_offset = static_cast<uint8_t>(-COARSE_BASE)};

void frsky_init() {
    CC2500_Reset();
    // clang-format off
    const CcReg front[] = {
        {0x17, 0x0C}, {0x18, 0x18}, {0x06, 0xFF}, {0x07, 0x04}, {0x08, 0x05}, {0x3E, 0xFE},
        {0x0B, 0x08}, {CC2500_0C_FSCTRL0, tuning.fine}, {0x0D, 0x5C}, {0x0E, 0x58},
        {CC2500_0F_FREQ0, tuning.freq0()}, {0x10, 0xAA},
        {0x11, 0x10}, {0x12, 0x93}, {0x13, 0x23}, {0x14, 0x7A}, {0x15, 0x41},
    };
    // clang-format on
    FRSKY_WriteSetUp(front);
    CC2500_SetTxRxMode(MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);
}

// The same sequence after every start, for every transmitter.
void calc_channel() {
    // From the start value 1 this gives 170 and then 28900, so the channels are 20 and then 228 %
    // 50 = 28. The result stays below 30323, so two packet bytes hold it whole.
    seed = seed * 170 % 30323;
    channel = static_cast<uint8_t>((seed & 0xFF) % 50);
}

void build_bind_packet() {
    std::memset(packet, 0, sizeof packet);
    packet[0] = 0x0E;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = static_cast<uint8_t>(fixed_id);
    packet[4] = static_cast<uint8_t>(fixed_id >> 8);
    // Ten packets announce channel numbers 0 to 49 in groups of five, converted as in the callback
    // by n * 5 + 6. State 3 gives k = 15 and the channels 81, 86, 91, 96, 101.
    const unsigned k = static_cast<unsigned>(state % 10) * 5;
    packet[5] = static_cast<uint8_t>(k);
    for (unsigned i = 0; i < 5; i++) packet[6 + i] = static_cast<uint8_t>(k * 5 + 6 + 5 * i);
    packet[14] = crc8(BIND_CRC_INIT, packet, 14);
}

void build_data_packet() {
    static constexpr uint8_t markers[] = {MARK_FIRST, MARK_SECOND, MARK_FIRST, MARK_SECOND, MARK_NONE};
    // The index is valid only for states 201 to 205, so the packet must be built before the
    // callback moves the state on.
    const uint8_t marker = markers[state - DATA_FIRST];
    packet[0] = 0x0E;
    packet[1] = static_cast<uint8_t>(fixed_id);
    packet[2] = static_cast<uint8_t>(fixed_id >> 8);
    packet[3] = static_cast<uint8_t>(seed);
    packet[4] = static_cast<uint8_t>(seed >> 8);
    packet[5] = marker;
    // Only MARK_SECOND carries channels 5 to 8. The fifth packet of the cycle, with MARK_NONE,
    // carries channels 1 to 4 again.
    const int first = marker == MARK_SECOND ? 4 : 0;
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < 4; i++) {
        const uint16_t w = FRSKY_D8Word(first + i, count);
        packet[6 + 2 * i] = static_cast<uint8_t>(w);
        packet[7 + 2 * i] = static_cast<uint8_t>(w >> 8);
    }
    packet[14] = crc8(crc, packet, 14);
}

uint16_t frsky1way_cb() {
    if (state < BIND_DONE) {
        build_bind_packet();
        FRSKY_SendBind(packet);
        state++;
        return BIND_DELAY;
    }
    if (state == BIND_DONE) {
        PROTOCOL_SetBindState(0);
        state = DATA_FIRST;
    }
    // The generator steps before the packet is built, so the seed in the packet is the one that
    // chose its channel.
    calc_channel();
    CC2500_Strobe(CC2500_SIDLE);
    FRSKY_FollowTuning(tuning, FRSKY1WAY_OPT_FINE, FRSKY1WAY_OPT_COARSE);
    CC2500_WriteReg(CC2500_0A_CHANNR, static_cast<uint8_t>(channel * 5 + 6));
    build_data_packet();
    // The power setting is refreshed once per cycle of five packets.
    if (state == DATA_LAST) {
        CC2500_SetPower(Model.tx_power);
        state = DATA_FIRST;
    } else {
        state++;
    }
    FRSKY_Send(packet);
    return DATA_DELAY;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    FRSKY_TakeTuning(tuning, FRSKY1WAY_OPT_FINE, FRSKY1WAY_OPT_COARSE);
    fixed_id = static_cast<uint16_t>(FRSKY_TxId() & 0x7FFF);
    // The ID is fed to the CRC high byte first, although the packets carry it low byte first.
    const uint8_t id_bytes[2] = {static_cast<uint8_t>(fixed_id >> 8), static_cast<uint8_t>(fixed_id)};
    crc = crc8_le(0x6B, id_bytes, 2);
    frsky_init();
    // The seed must not be 0, because the multiplication would then keep it there and the channel
    // would never change.
    seed = 1;
    state = FRSKY_FirstState(bind, DATA_FIRST);
    CLOCK_StartTimer(10000, frsky1way_cb);
}
}  // namespace

constexpr ProtoDesc FRSKY1WAY_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = frsky_opts,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

intptr_t FRSKY1WAY_Cmds(ProtoCommand cmd) { return PROTO_Command(FRSKY1WAY_Desc, cmd); }
