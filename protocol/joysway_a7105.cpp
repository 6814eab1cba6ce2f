// Joysway receivers on the A7105: one-way, a short hop run with every odd
// packet on channel 0x30, and an identity packet on a fixed channel once
// every 255 packets. No binding.
#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/a7105.h"
#include "protocol/a7105_calibrate.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/proto_desc.h"
#include "protocol/setup_retry.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 4;
constexpr int PACKET_SIZE = 16;
constexpr uint32_t ID_COMMON = 0x5475C52A;
// HOP_END is exclusive: next_ch runs from 0x30 to 0x44 and then wraps.
constexpr uint8_t HOP_FIRST = 0x30, HOP_END = 0x45;
constexpr uint8_t IDENTITY_CH = 0x0A;
constexpr uint8_t STROBE_PLL = 0xB0;
constexpr int OPT_FREQ_TUNE = 0;
constexpr uint8_t chmap[MAX_CHANNELS] = {6, 7, 10, 11};

// clang-format off
const char* const joysway_opts[] = {
    "Freq Tune", "-300", "300", "655361", nullptr,
    nullptr,
};
// clang-format on

// Registers 0x00..0x32; 0xFF leaves a register alone.
constexpr uint8_t A7105_regs[] = {
    0x00, 0x62, 0xFF, 0x0F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0xF5, 0x00, 0x15, 0x9E,
    0x4B, 0x00, 0x03, 0x56, 0x2B, 0x12, 0x4A, 0x02, 0x80, 0x80, 0x00, 0x0E, 0x91, 0x03, 0x0F, 0x16, 0x2A,
    0x00, 0xFF, 0xFF, 0xFF, 0x3A, 0x06, 0x1F, 0x47, 0x80, 0x01, 0x05, 0x45, 0x18, 0x00, 0x01, 0x0F, 0x00,
};
static_assert(sizeof A7105_regs == 0x33);

uint8_t packet[PACKET_SIZE];
uint32_t id;
uint8_t counter;
uint8_t next_ch;
uint8_t tx_power;
int16_t freq_offset;

// Calibrates with chip_id loaded. Standby is strobed before the result is judged, so it is sent
// after a failure too, while the two closing register writes happen only on success.
bool calibrate_with(uint32_t chip_id) {
    A7105_WriteID(chip_id);
    A7105_Strobe(STROBE_PLL);
    const bool done = A7105_Calibrate(0x01);
    A7105_Strobe(A7105_STANDBY);
    if (!done || (A7105_ReadReg(A7105_22_IF_CALIB_I) & 0x10)) return false;
    A7105_WriteReg(0x24, 0x13);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x09);
    return true;
}

bool joysway_init() {
    A7105_WriteRegTable(A7105_regs);
    // The transmitter's own id comes second, so it is the one left in the chip when sending
    // starts.
    if (!calibrate_with(ID_COMMON) || !calibrate_with(id)) return false;
    A7105_SetTxRxMode(MODE_TX);
    // Kept as the value last applied, like freq_offset below; the callback hands both to the
    // Follow calls so model changes reach the chip while running.
    tx_power = static_cast<uint8_t>(Model.tx_power);
    A7105_SetPower(tx_power);
    freq_offset = Model.protocol_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    A7105_Strobe(A7105_STANDBY);
    counter = 0;
    next_ch = HOP_FIRST;
    return true;
}

void build_packet() {
    // Positions outside chmap that are not set below keep 0x64, here bytes 8, 9, 12 and 13.
    std::memset(packet, 0x64, sizeof packet);
    packet[0] = counter == 0 ? 0xDD : 0xFF;
    PROTO_IdBytesMsbFirst(id, {&packet[1], 4});
    packet[5] = 0;
    const int count = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < MAX_CHANNELS; i++)
        packet[chmap[i]] =
            i < count ? static_cast<uint8_t>(PROTO_ScaleChannelClamped(Channels[i], 102, 102, 0, 255)) : 0x64;
    packet[14] = counter == 0 ? 0x30 : 0xAA;
    // Covers bytes 0 to 14, so it must be computed after they are all final.
    packet[15] = PROTO_Sum8({packet, 15});
}

uint16_t joysway_cb() {
    uint8_t ch;
    // Counter 254 restarts the cycle at 0 with the common id on the identity channel. Packet 1
    // still goes out under that id; packet 2 switches back to the transmitter's own.
    if (counter == 254) {
        counter = 0;
        A7105_WriteID(ID_COMMON);
        ch = IDENTITY_CH;
    } else if (counter == 2) {
        A7105_WriteID(id);
        ch = HOP_FIRST;
    } else {
        ch = (counter & 1) ? HOP_FIRST : next_ch;
    }
    // Advances on even packets, the identity packet included; the short-circuit keeps odd packets
    // from moving the hop.
    if ((counter & 1) == 0 && ++next_ch == HOP_END) next_ch = HOP_FIRST;
    build_packet();
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteData(packet, PACKET_SIZE, ch);
    counter++;
    A7105_FollowPower(tx_power);
    A7105_FollowFreqTune(freq_offset, Model.protocol_opts[OPT_FREQ_TUNE]);
    return 6000;
}

void initialize(bool) {
    CLOCK_StopTimer();
    // Keeps the state's upper 24 bits under a fixed top byte: 0x12345678 becomes 0xF8123456. Must
    // be set before the set-up runs, because joysway_init writes it to the chip.
    id = (PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4) >> 8) | 0xF8000000;
    PROTO_StartWithSetup({.reset = A7105_Reset,
                          .setup = joysway_init,
                          .ready = nullptr,
                          .callback = joysway_cb,
                          .first_delay = 2400});
}
}  // namespace

constexpr ProtoDesc JOYSWAY_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = joysway_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::A7105,
    .start = initialize,
};

intptr_t JOYSWAY_Cmds(ProtoCommand cmd) { return PROTO_Command(JOYSWAY_Desc, cmd); }
