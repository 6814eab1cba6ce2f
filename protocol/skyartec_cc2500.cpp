// Skyartec on the CC2500: seven channels on one channel and address derived
// from the identifier, six packets per 36 ms cycle, the first of each cycle a
// bind packet during the first 10000 cycles (the receivers bind whenever they
// hear one).
#include <span>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/cc2500.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 7;
constexpr uint8_t DATA_SIZE = 20;
constexpr uint8_t BIND_SIZE = 12;
constexpr uint32_t BIND_CYCLES = 10000;
constexpr uint16_t PERIOD = 3000;
// Even states send and odd states put the chip back to idle, so 12 states of 3000 us give six
// packets in 36 ms.
constexpr uint8_t LAST_STATE = 11;

constexpr uint8_t BIND_CHANNEL = 0x7D;

// clang-format off
constexpr CcReg init_regs[] = {
    {0x16, 0x07}, {0x17, 0x30}, {0x1E, 0x87}, {0x1F, 0x6B}, {0x20, 0xF8}, {0x2A, 0x7F}, {0x2B, 0x3F}, {0x0B, 0x09},
    {0x0C, 0x00}, {0x0D, 0x5D}, {0x0E, 0x93}, {0x0F, 0xB1}, {0x10, 0x2D}, {0x11, 0x20}, {0x12, 0x73}, {0x13, 0x22},
    {0x14, 0xF8}, {0x0A, 0xCD}, {0x15, 0x50}, {0x21, 0xB6}, {0x22, 0x10}, {0x18, 0x18}, {0x19, 0x1D}, {0x1A, 0x1C},
    {0x1B, 0xC7}, {0x1C, 0x00}, {0x1D, 0xB2}, {0x23, 0xEA}, {0x24, 0x0A}, {0x25, 0x00}, {0x26, 0x11}, {0x29, 0x59},
    {0x2C, 0x88}, {0x2D, 0x31}, {0x2E, 0x0B}, {0x07, 0x05}, {0x08, 0x05}, {0x09, 0x43}, {0x06, 0xFF}, {0x04, 0x13},
    {0x05, 0x18},
};
// clang-format on

uint8_t packet[DATA_SIZE];
uint32_t state;
// Its bytes are the link settings for data packets: the lowest two the sync word, the next the
// address, the top one the channel.
uint32_t fixed_id;
uint32_t bind_count;

void chip_setup() {
    CC2500_Reset();
    CC2500_WriteRegs(init_regs);
    CC2500_SetTxRxMode(MODE_TX);
    CC2500_SetPower(Model.tx_power);
    CC2500_Strobe(CC2500_SFTX);
    CC2500_Strobe(CC2500_SFRX);
    CC2500_Strobe(CC2500_SFSTXON);
    CC2500_Strobe(CC2500_SIDLE);
}

// From the model's fixed ID, else from the chip's part number and version;
// no byte of it may be 0.
uint32_t make_id() {
    uint32_t id = TXID_SEED;
    const uint32_t f = static_cast<uint32_t>(Model.fixed_id);
    if (f) {
        // The ID goes into both halves: 0x1234 is mixed in as 0x12341234.
        id ^= f + (f << 16);
    } else {
        const uint32_t p = CC2500_ReadReg(CC2500_30_PARTNUM), v = CC2500_ReadReg(CC2500_31_VERSION);
        id ^= p << 24;
        id ^= v << 16;
        id ^= ((v << 4) | (p >> 4)) << 8;
        id ^= ((p << 4) | (v >> 4)) << 8;
    }
    if ((id & 0xFF000000) == 0) id |= 0xB2;
    if ((id & 0x00FF0000) == 0) id |= 0xC5;
    if ((id & 0x0000FF00) == 0) id |= 0x4A;
    if ((id & 0x000000FF) == 0) id |= 0x2F;
    return id;
}

// Both senders call this before writing their packet, because bind and data packets use different
// sync words, addresses and channels and the chip keeps the last ones written.
void set_link(uint8_t sync1, uint8_t sync0, uint8_t addr, uint8_t chan) {
    CC2500_WriteReg(CC2500_04_SYNC1, sync1);
    CC2500_WriteReg(CC2500_05_SYNC0, sync0);
    CC2500_WriteReg(CC2500_09_ADDR, addr);
    CC2500_WriteReg(CC2500_0A_CHANNR, chan);
}

void send_data_packet() {
    packet[0] = 0x13;
    packet[1] = static_cast<uint8_t>(fixed_id >> 16);
    packet[2] = 0x01;
    // Seven 16-bit values, high byte first, fill bytes 3 to 16; a value of 1280 is stored as 0x05,
    // 0x00.
    for (int i = 0; i < MAX_CHANNELS; i++) {
        const int32_t v = PROTO_ScaleChannelClamped(PROTO_ChannelOrZero(i, PROTO_NumChannels(MAX_CHANNELS)),
                                                    640, 640, 0, 1280);
        packet[3 + 2 * i] = static_cast<uint8_t>(v >> 8);
        packet[4 + 2 * i] = static_cast<uint8_t>(v);
    }
    // Two XOR checks over the channel bytes: this one covers all seven channels, the next one the
    // first six.
    packet[17] = PROTO_Xor8(std::span<const uint8_t>(&packet[3], 14));
    packet[18] = PROTO_Xor8(std::span<const uint8_t>(&packet[3], 12));
    uint8_t sum = 0;
    // Adds up the high bytes of the first six channels, which lie at the odd positions 3 to 13.
    for (int i = 3; i <= 13; i += 2) sum = static_cast<uint8_t>(sum + packet[i]);
    packet[19] = sum;
    set_link(static_cast<uint8_t>(fixed_id), static_cast<uint8_t>(fixed_id >> 8),
             static_cast<uint8_t>(fixed_id >> 16), static_cast<uint8_t>(fixed_id >> 24));
    CC2500_WriteData(packet, DATA_SIZE);
}

void send_bind_packet() {
    packet[0] = 0x0B;
    packet[1] = BIND_CHANNEL;
    packet[2] = 0x01;
    packet[3] = 0x01;
    // Carries the whole identifier, from which all four link settings of the data packets come.
    PROTO_IdBytesMsbFirst(fixed_id, std::span<uint8_t>(&packet[4], 4));
    packet[8] = packet[9] = 0;
    packet[10] = static_cast<uint8_t>(fixed_id >> 16);
    // Covers bytes 3 to 10, so it has to come after they are filled.
    packet[11] = PROTO_Xor8(std::span<const uint8_t>(&packet[3], 8));
    set_link(BIND_CHANNEL, BIND_CHANNEL, BIND_CHANNEL, BIND_CHANNEL);
    CC2500_WriteData(packet, BIND_SIZE);
}

uint16_t skyartec_callback() {
    if (state & 1) {
        CC2500_Strobe(CC2500_SIDLE);
        if (state == LAST_STATE) {
            // A power change in the model is taken over once per cycle, while the chip is idle.
            CC2500_SetPower(Model.tx_power);
            state = 0;
        } else {
            state++;
        }
        return PERIOD;
    }
    // The bind packet takes the place of the cycle's first data packet, so five data packets still
    // go out. 10000 cycles of 36 ms last 360 s.
    if (state == 0 && bind_count) {
        send_bind_packet();
        bind_count--;
    } else {
        send_data_packet();
    }
    state++;
    return PERIOD;
}

void initialize(bool) {
    CLOCK_StopTimer();
    chip_setup();
    // Comes after chip_setup, since without a fixed ID make_id reads two registers of the chip.
    fixed_id = make_id();
    bind_count = BIND_CYCLES;
    state = 0;
    CLOCK_StartTimer(10000, skyartec_callback);
}
}  // namespace

constexpr ProtoDesc SKYARTEC_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = nullptr,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

intptr_t SKYARTEC_Cmds(ProtoCommand cmd) { return PROTO_Command(SKYARTEC_Desc, cmd); }
