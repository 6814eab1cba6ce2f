// CG023 and YD-829 quadcopters (option "Format"): XN297 at 1 Mbit/s, 15-byte
// packets with the XN297 CRC, one fixed address, one data channel from a
// two-byte identifier. A silent first call, twenty bind packets on channel
// 45, a silent switch-over call, then data.
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 15;
constexpr int MAX_CHANNELS = 9;
constexpr uint8_t BIND_CHANNEL = 45;
constexpr uint8_t BIND_PACKETS = 20;
constexpr uint8_t address[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};

enum Option : int { OPT_FORMAT = 0, OPT_DYNTRIM = 1 };
const char* const cg023_opts[] = {
    "Format", "CG023", "YD-829", nullptr, "Dyn Trims", "Off", "On", nullptr, nullptr,
};

// One row per "Format".
struct Format {
    uint16_t period;
    Nrf24ChannelBit flags[4];
    uint8_t always;  // flag bit set in every packet
    bool mirrored_aileron;
};
constexpr Format formats[2] = {
    {8200, {{6, 0x01}, {9, 0x02}, {8, 0x04}, {7, 0x08}}, 0x40, false},  // plus channel 5 below
    {4100, {{6, 0x01}, {9, 0x20}, {8, 0x40}, {7, 0x80}}, 0x08, true},
};

const Format* format = &formats[0];
uint8_t txid[2];

int16_t option(Option o) { return Model.protocol_opts[o]; }

// The first byte lies in 0x80 to 0xBF and also sets the data channel, as txid[0] - 125. 0xAA would
// give 170 - 125 = 45, the bind channel, so moving it to 0xAB (channel 46) keeps data off that
// channel too.
void initialize_txid() {
    const uint32_t c = PROTO_FixedIdCrc();
    txid[0] = static_cast<uint8_t>((c & 0x3F) | 0x80);
    // 0xAA marks a bind packet.
    if (txid[0] == 0xAA) txid[0] = 0xAB;
    txid[1] = static_cast<uint8_t>(c >> 8);
}

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
        {NRF24L01_06_RF_SETUP, 0x07},
    };
    NRF24TOY_ChipSetup({.tx_addr = address, .regs = regs});
    // ACTIVATE with 0x73 unlocks DYNPD and FEATURE on a plain nRF24L01, so it has to come before
    // the two writes that turn dynamic payloads and the extra features off.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
}

uint8_t scale(int ch, int32_t a, int32_t b) { return static_cast<uint8_t>(NRF24TOY_Scale(ch, a, b)); }

void build(uint8_t* p, bool bind) {
    // Bind packets differ from data packets in this byte alone; they carry the current sticks as
    // well.
    p[0] = bind ? 0xAA : 0x55;
    p[1] = txid[0];
    p[2] = txid[1];
    p[3] = p[4] = 0;
    p[5] = scale(3, 0, 255);
    // Rudder: 0 at centre, up to 60 one way, 128 and up to 188 the other.
    p[6] = NRF24TOY_On(4) ? scale(4, 68, 188) : scale(4, 60, -60);
    p[7] = scale(2, 187, 67);
    p[8] = scale(1, 67, 187);
    // 254 is 67 + 187, so the two ends swap and 127 stays in the middle.
    if (format->mirrored_aileron) p[8] = static_cast<uint8_t>(254 - p[8]);
    p[9] = 0x20;
    if (option(OPT_DYNTRIM) == 1) {
        p[10] = scale(4, 16, 48);
        p[11] = scale(2, 96, 32);
        p[12] = scale(1, 96, 32);
    } else {
        // These fixed values are the middles of the ranges above: 32 between 16 and 48, 64 between
        // 96 and 32.
        p[10] = 0x20;
        p[11] = p[12] = 0x40;
    }
    // CG023 with channels 6 and 8 on gives 0x40 | 0x01 | 0x04 = 0x45; channel 5 then adds 0x10,
    // making 0x55.
    uint8_t flags = static_cast<uint8_t>(format->always | NRF24TOY_Bits(format->flags));
    // mirrored_aileron doubles here as the mark of the second format, whose flag byte takes
    // nothing from channel 5.
    if (!format->mirrored_aileron && NRF24TOY_On(5)) flags |= 0x10;
    p[13] = flags;
    p[14] = 0;
}

// The formats' descriptors differ only in the period and the bind time that follows from it: 20
// packets take 20 * 8200 / 1000 = 164 ms, or 82 ms at 4100.
constexpr Nrf24ToyDesc desc_for(uint16_t period) {
    return Nrf24ToyDesc{
        .packet_len = PACKET_SIZE,
        .bind_packets = BIND_PACKETS,
        .bind_msec = uint32_t{BIND_PACKETS} * period / 1000,
        .first_delay = 500,
        .step_delay = period,
        .period = period,
        .chip_setup = chip_setup,
        .build = build,
        .shape = NRF24_XN297_TOY.With(Nrf24Start::Silent),
        .bind_channel = BIND_CHANNEL,
        .max_channels = MAX_CHANNELS,
    };
}
constexpr Nrf24ToyDesc descs[2] = {desc_for(formats[0].period), desc_for(formats[1].period)};

// format and txid are set before NRF24TOY_Start receives a descriptor whose build reads them. An
// option value other than 1 selects CG023.
void initialize(bool) {
    const int f = option(OPT_FORMAT) == 1 ? 1 : 0;
    format = &formats[f];
    initialize_txid();
    NRF24TOY_Start(descs[f], true);
    // One data channel, 3 ... 66.
    const uint8_t rf_chan = static_cast<uint8_t>(txid[0] - 125);
    NRF24TOY_SetHops(std::span<const uint8_t>(&rf_chan, 1));
}
}  // namespace

constexpr ProtoDesc CG023_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = cg023_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t CG023_Cmds(ProtoCommand cmd) { return PROTO_Command(CG023_Desc, cmd); }
