// FQ777 quadcopters: the SSV packet format (9-bit control field, payload,
// CRC-16, whitened and shifted by one bit), built here and sent as a plain
// nRF24L01 payload at 250 kbit/s with the chip's CRC off; every packet goes
// to the chip three times. Twenty bind packets, then data, both hopping over
// four fixed channels.
#include <span>

#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr uint8_t PAYLOAD_SIZE = 8;
constexpr uint8_t PACKET_SIZE = PAYLOAD_SIZE + 4;
constexpr int MAX_CHANNELS = 10;
constexpr uint8_t hopping_frequency[4] = {77, 67, 39, 7};
constexpr uint8_t bind_addr[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0x67};

const char* const fq777_opts[] = {"Format", "124 SSV", nullptr, nullptr};

constexpr uint8_t ssv_xor[] = {0x80, 0x44, 0x64, 0x75, 0x6C, 0x71, 0x2A, 0x36, 0x7C, 0xF1,
                               0x6E, 0x52, 0x09, 0x9D, 0x1F, 0x78, 0x3F, 0xE1, 0xEE, 0x16,
                               0x6D, 0xE8, 0x73, 0x09, 0x15, 0xD7, 0x92, 0xE7, 0x03, 0xBA};
// Payload bytes and the two CRC bytes each take one whitening byte.
constexpr size_t SSV_MAX_PAYLOAD = sizeof ssv_xor - 2;
static_assert(PAYLOAD_SIZE <= SSV_MAX_PAYLOAD);

uint8_t rx_tx_addr[5];
uint32_t packet_count;

// The SSV frame of `payload` (1 .. SSV_MAX_PAYLOAD bytes) into out
// (payload size + 4 bytes); false, with nothing written, for what does not fit.
bool ssv_pack_dpl(const uint8_t addr[5], uint8_t pid, std::span<const uint8_t> payload,
                  std::span<uint8_t> out) {
    const size_t len = payload.size();
    if (len < 1 || len > SSV_MAX_PAYLOAD || out.size() < len + 4) return false;
    const uint16_t pcf = static_cast<uint16_t>(((len & 0x3F) << 3) | ((pid & 3) << 1));
    // The address, addr[4] most significant, followed by the control field.
    uint8_t h[7];
    h[0] = static_cast<uint8_t>(addr[4] >> 7);
    for (int i = 1; i <= 4; i++) h[i] = static_cast<uint8_t>((addr[5 - i] << 1) | (addr[4 - i] >> 7));
    h[5] = static_cast<uint8_t>((addr[0] << 1) | (pcf >> 8));
    h[6] = static_cast<uint8_t>(pcf);
    uint16_t crc = PROTO_Crc16Run(CRC16_SSV.init, h);
    crc = PROTO_Crc16Run(crc, payload);
    uint8_t w[SSV_MAX_PAYLOAD];
    for (size_t i = 0; i < len; i++) w[i] = payload[i] ^ ssv_xor[i];
    crc ^= static_cast<uint16_t>((ssv_xor[len] << 8) | ssv_xor[len + 1]);
    // Everything one bit to the right.
    out[0] = static_cast<uint8_t>(pcf >> 1);
    out[1] = static_cast<uint8_t>((pcf << 7) | (w[0] >> 1));
    for (size_t i = 0; i + 1 < len; i++) out[2 + i] = static_cast<uint8_t>((w[i] << 7) | (w[i + 1] >> 1));
    out[len + 1] = static_cast<uint8_t>((w[len - 1] << 7) | (crc >> 9));
    out[len + 2] = static_cast<uint8_t>(crc >> 1);
    out[len + 3] = static_cast<uint8_t>(crc << 7);
    return true;
}

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x00},
        {NRF24L01_03_SETUP_AW, 0x03},
        {NRF24L01_04_SETUP_RETR, 0x00},
    };
    NRF24TOY_ChipSetup({
        .tx_addr = bind_addr,
        .set_addr = [](const uint8_t* addr) { NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5); },
        .regs = regs,
        .bitrate = NRF24L01_BR_250K,
        .feature = 0x01,
    });
}

// The trim byte the receivers expect, in a cycle of 144 data packets.
uint8_t trim_byte(uint32_t count) {
    const uint32_t k = count % 144;
    if (k <= 35) return 0x60;
    if (k <= 71) return 0x20;
    if (k <= 108) return 0x60;
    return 0xA0;
}

void build(uint8_t* p, bool bind) {
    uint8_t u[PAYLOAD_SIZE];
    if (bind) {
        u[0] = 0x20;
        u[1] = 0x15;
        u[2] = 0x05;
        u[3] = 0x06;
        for (int i = 0; i < 3; i++) u[4 + i] = rx_tx_addr[i];
        u[7] = PROTO_Sum8(std::span<const uint8_t>(&u[4], 3));
    } else {
        u[0] = static_cast<uint8_t>(NRF24TOY_Scale(3, 0, 100));
        u[1] = static_cast<uint8_t>(NRF24TOY_Scale(4, 100, 0));
        u[2] = static_cast<uint8_t>(NRF24TOY_Scale(2, 0, 100));
        u[3] = static_cast<uint8_t>(NRF24TOY_Scale(1, 100, 0));
        u[4] = trim_byte(packet_count++);
        u[5] = 0x41;
        if (NRF24TOY_On(6)) u[5] |= 0x80;
        if (NRF24TOY_On(9)) u[5] |= 0x04;
        if (NRF24TOY_On(10)) u[5] &= static_cast<uint8_t>(~0x40);
        u[6] = 0;
        u[7] = PROTO_Sum8(std::span<const uint8_t>(u, 7));
    }
    // The packet identifier is the hop step this packet goes out on.
    const auto pid = static_cast<uint8_t>(NRF24TOY_State().hop_step);
    ssv_pack_dpl(bind ? bind_addr : rx_tx_addr, pid, u, std::span<uint8_t>(p, PACKET_SIZE));
}

void bind_done() { NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_tx_addr, 5); }

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = 20,
    .bind_msec = 40,
    .first_delay = 500,
    .period = 2000,
    .chip_setup = chip_setup,
    .build = build,
    .bind_done = bind_done,
    .shape =
        {
            .configure = 0x02,  // powered up, the chip's own CRC off
            .clear_status = true,
            .start = Nrf24Start::Direct,
            .waits_for_chip = false,
            .power_rule = Nrf24PowerRule::EachPacket,
        },
    .writes = 3,
    .max_channels = MAX_CHANNELS,
};

void initialize(bool) {
    packet_count = 0;
    const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    rx_tx_addr[0] = static_cast<uint8_t>(s >> 8);
    rx_tx_addr[1] = static_cast<uint8_t>(s);
    rx_tx_addr[2] = 0x00;
    rx_tx_addr[3] = 0xE7;
    rx_tx_addr[4] = 0x67;
    NRF24TOY_Start(desc, true);
    NRF24TOY_SetHops(hopping_frequency);
}
}  // namespace

constexpr ProtoDesc FQ777_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = fq777_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t FQ777_Cmds(ProtoCommand cmd) { return PROTO_Command(FQ777_Desc, cmd); }
