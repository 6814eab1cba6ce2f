// The E010 and Phoenix quadcopters from the CC2500: their receivers speak the
// XN297 air format, so the CC2500 sends the XN297 preamble and a frame built
// by the XN297 encoder around the MJXq receivers' packet. A short bind phase
// at every start; two packets per hop channel.
#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/cc2500.h"
#include "protocol/mjxq_packet.h"
#include "protocol/proto_desc.h"
#include "protocol/xn297.h"

namespace {
constexpr int MAX_CHANNELS = 8;
constexpr uint16_t BIND_PACKETS = 20;
constexpr uint16_t PERIOD = 150;
constexpr uint32_t BIND_MSEC = 3;

enum Option : int { OPT_FORMAT = 0, OPT_FREQ_FINE = 1 };

const char* const e010_opts[] = {"Format", "E010", "Phoenix", nullptr, "Freq-Fine",
                                 "-127",   "127",  nullptr,   nullptr};

// The XN297 preamble the CC2500 sends before the address.
constexpr uint8_t xn297_preamble[3] = {0x71, 0x0F, 0x55};
constexpr uint8_t tx_address[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
constexpr uint8_t bind_channels[4] = {0x36, 0x3E, 0x46, 0x2E};

// clang-format off
constexpr CcReg xn297l_regs[] = {
    {0x08, 0x01}, {0x0B, 0x0A}, {0x0C, 0x00}, {0x0D, 0x5C}, {0x0E, 0x4E}, {0x0F, 0xC3}, {0x10, 0x8D}, {0x11, 0x3B},
    {0x12, 0x10}, {0x13, 0x23}, {0x14, 0xA4}, {0x15, 0x62}, {0x18, 0x18}, {0x19, 0x1D}, {0x1A, 0x1C}, {0x1B, 0xC7},
    {0x1C, 0x00}, {0x1D, 0xB0}, {0x21, 0xB6}, {0x23, 0xEA}, {0x25, 0x00}, {0x26, 0x11},
};
// clang-format on

uint8_t tx_power;
uint8_t fine;
uint16_t counter;
uint8_t phase;
uint8_t rf_chan;
uint8_t txid[3];
uint8_t packet[MJXQ_PACKET_SIZE];
uint8_t rf_channels[4];
uint8_t xn297_addr_len;
uint8_t xn297_tx_addr[5];

uint8_t freq_fine() { return static_cast<uint8_t>(Model.protocol_opts[OPT_FREQ_FINE]); }
MjxqFormat format() { return Model.protocol_opts[OPT_FORMAT] == 1 ? MjxqFormat::Phoenix : MjxqFormat::E010; }
const MjxqE010Row& id_row() { return MJXQ_E010_MAP[static_cast<uint32_t>(Model.fixed_id) & 7]; }

void xn297l_set_tx_addr(const uint8_t* addr, uint8_t len) {
    if (len > 5) len = 5;
    if (len < 3) len = 3;
    xn297_addr_len = len;
    std::memcpy(xn297_tx_addr, addr, len);
}

// The XN297 frame after the CC2500's length byte and the XN297 preamble.
void xn297l_write_payload(const uint8_t* msg, uint8_t len) {
    constexpr size_t HEAD = 1 + sizeof xn297_preamble;
    uint8_t buf[HEAD + 5 + MJXQ_PACKET_SIZE + 2];
    const int n = XN297_EncodeFrame({xn297_tx_addr, xn297_addr_len}, {msg, len}, true, true,
                                    std::span<uint8_t>(buf + HEAD, sizeof buf - HEAD));
    if (n == 0) return;
    buf[0] = static_cast<uint8_t>(n + sizeof xn297_preamble);
    std::memcpy(buf + 1, xn297_preamble, sizeof xn297_preamble);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, buf, static_cast<uint8_t>(HEAD + n));
    CC2500_Strobe(CC2500_STX);
}

void xn297l_init() {
    CC2500_Reset();
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteRegs(xn297l_regs);
    CC2500_SetTxRxMode(MODE_TX);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    xn297l_set_tx_addr(tx_address, 5);
    std::memcpy(rf_channels, bind_channels, 4);
    CC2500_SetPower(tx_power);
}

void send_packet(bool bind) {
    MJXQ_BuildPacket(packet, format(), txid, bind, 0, PROTO_NumChannels(MAX_CHANNELS));
    // The step is masked before it picks a channel: four channels, two packets each.
    rf_chan = (rf_chan + 1) & 7;
    CC2500_WriteReg(CC2500_0A_CHANNR, static_cast<uint8_t>(rf_channels[rf_chan >> 1] * 3));
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_Strobe(CC2500_SFTX);
    xn297l_write_payload(packet, MJXQ_PACKET_SIZE);
    CC2500_FollowPower(tx_power);
}

uint16_t e010_callback() {
    if (phase == 0) {
        if (counter) {
            send_packet(true);
            counter--;
        } else {
            std::memcpy(rf_channels, id_row().channels, 4);
            phase = 1;
            PROTOCOL_SetBindState(0);
        }
    } else {
        CC2500_FollowFineTune(fine, freq_fine());
        send_packet(false);
    }
    return PERIOD;
}

void initialize(bool) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    fine = freq_fine();
    counter = BIND_PACKETS;
    rf_chan = 0;
    std::memcpy(txid, id_row().txid, 2);
    txid[2] = 0;
    xn297l_init();
    phase = 0;
    PROTOCOL_SetBindState(BIND_MSEC);
    CLOCK_StartTimer(500, e010_callback);
}
}  // namespace

constexpr ProtoDesc E010_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = e010_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

intptr_t E010_Cmds(ProtoCommand cmd) { return PROTO_Command(E010_Desc, cmd); }
