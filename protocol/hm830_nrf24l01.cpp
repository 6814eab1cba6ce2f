// HM830 aircraft receivers on the plain nRF24L01: 7-byte packets with the
// chip's automatic acknowledgement and an 8-bit check of their own. Binding
// probes seven channels at the transmitter's own data address, then at the
// common bind address; the first acknowledged packet ends it. Data stays on a
// channel while packets are acknowledged and moves on when one is not.
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr uint8_t PACKET_SIZE = 7;
constexpr uint8_t HM830_CHANNELS = 5;
constexpr uint8_t NUM_RF = 7;
constexpr uint8_t BIND_AT_BIND_ADDR = 0x80;  // phase bit: probing at bind_addr
constexpr uint8_t DATA_FIRST = 7;            // data phases 7..13
constexpr uint8_t CHECK_INIT = 0xA5;
constexpr int8_t ACKS_PER_CHANNEL = 98;  // then a channel change and a power refresh

constexpr uint8_t bind_addr[6] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xC2};
constexpr uint8_t rf_ch[NUM_RF] = {8, 53, 18, 63, 28, 73, 38};

struct RegVal {
    uint8_t reg, val;
};
constexpr RegVal init_vals[] = {
    {NRF24L01_17_FIFO_STATUS, 0x00},     {NRF24L01_16_RX_PW_P5, PACKET_SIZE},
    {NRF24L01_15_RX_PW_P4, PACKET_SIZE}, {NRF24L01_14_RX_PW_P3, PACKET_SIZE},
    {NRF24L01_13_RX_PW_P2, PACKET_SIZE}, {NRF24L01_12_RX_PW_P1, PACKET_SIZE},
    {NRF24L01_11_RX_PW_P0, PACKET_SIZE}, {NRF24L01_0F_RX_ADDR_P5, 0xC6},
    {NRF24L01_0E_RX_ADDR_P4, 0xC5},      {NRF24L01_0D_RX_ADDR_P3, 0xC4},
    {NRF24L01_0C_RX_ADDR_P2, 0xC3},      {NRF24L01_09_CD, 0x00},
    {NRF24L01_08_OBSERVE_TX, 0x00},      {NRF24L01_07_STATUS, 0x07},
    {NRF24L01_05_RF_CH, 0x18},           {NRF24L01_04_SETUP_RETR, 0x3F},
    {NRF24L01_03_SETUP_AW, 0x03},        {NRF24L01_02_EN_RXADDR, 0x3F},
    {NRF24L01_01_EN_AA, 0x3F},           {NRF24L01_00_CONFIG, 0x0E},
};

uint8_t packet[PACKET_SIZE];
uint8_t rx_addr[6];
uint8_t phase;
int8_t count;

void set_addresses(const uint8_t* addr) {
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_0B_RX_ADDR_P1, addr + 1, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
}

void initialize_tx_id() {
    PROTO_IdBytesLsbFirst(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), std::span<uint8_t>(rx_addr, 4));
    rx_addr[4] = 0xEE;
    rx_addr[5] = 0xC2;
}

void hm830_init() {
    NRF24L01_Initialize();
    for (const RegVal& r : init_vals) NRF24L01_WriteReg(r.reg, r.val);
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    set_addresses(bind_addr);
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    NRF24L01_FlushTx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x0E);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

void seal() { packet[6] = crc8_poly01(CHECK_INIT, packet, 6); }

void build_bind_packet() {
    std::memcpy(packet, rx_addr, 6);
    seal();
}

// |m| limited to `limit`, with 0x20 marking a negative value.
uint8_t signed_magnitude(int32_t m, int32_t limit) {
    const int32_t mag = m < 0 ? -m : m;
    return static_cast<uint8_t>((mag > limit ? limit : mag) | (m < 0 ? 0x20 : 0));
}

// Bytes 2-4 keep the address bytes of the bind packet.
void build_data_packet() {
    const int32_t throttle = PROTO_ScaleChannel(Channels[0], 50, 50);
    packet[0] = static_cast<uint8_t>(throttle < 0 ? 0 : throttle);
    uint8_t steer = signed_magnitude(PROTO_ScaleChannel(Channels[1], 0, 8), 7);
    if (Channels[2] > 0) steer |= 0x40;
    if (Channels[4] > 0) steer |= 0x80;
    packet[1] = steer;
    packet[5] = signed_magnitude(PROTO_ScaleChannel(Channels[3], 0, 31), 31);
    seal();
}

// Clears the flags STATUS holds and re-writes CONFIG, then hands the packet over.
void send_packet(bool flush) {
    if (flush) NRF24L01_FlushTx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_ReadReg(NRF24L01_07_STATUS));
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, NRF24L01_ReadReg(NRF24L01_00_CONFIG));
    NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS);
    NRF24L01_WritePayload(packet, PACKET_SIZE);
}

bool acked() { return (NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_TX_DS) != 0; }

uint16_t handle_binding() {
    if (acked()) {
        phase = static_cast<uint8_t>((phase & 0x7F) + DATA_FIRST);
        count = 0;
        PROTOCOL_SetBindState(0);
        set_addresses(rx_addr);
        NRF24L01_FlushTx();
        build_data_packet();
        send_packet(false);
        return 14000;
    }
    const uint8_t index = phase & 0x7F;
    if (phase == 0) {
        NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
        set_addresses(rx_addr);
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_ch[0]);
        build_bind_packet();
    } else if (phase == BIND_AT_BIND_ADDR) {
        set_addresses(bind_addr);
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_ch[0]);
    } else {
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_ch[index]);
    }
    send_packet(true);
    if (phase == NUM_RF - 1)
        phase = BIND_AT_BIND_ADDR;
    else if (phase == (BIND_AT_BIND_ADDR | (NUM_RF - 1)))
        phase = 0;
    else
        phase++;
    return 20000;
}

uint16_t handle_data() {
    if (acked() && count >= 0) {
        build_data_packet();
        if (++count >= ACKS_PER_CHANNEL) {
            count = -1;
            NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
        }
        send_packet(false);
        return 20000;
    }
    count = 0;
    phase = phase >= DATA_FIRST + NUM_RF - 1 ? DATA_FIRST : static_cast<uint8_t>(phase + 1);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_ch[phase - DATA_FIRST]);
    NRF24L01_FlushTx();
    build_data_packet();
    send_packet(false);
    return 14000;
}

uint16_t hm830_callback() { return (phase & 0x7F) >= DATA_FIRST ? handle_data() : handle_binding(); }

void initialize(bool) {
    CLOCK_StopTimer();
    PROTOCOL_SetBindState(0xFFFFFFFF);
    count = 0;
    initialize_tx_id();
    hm830_init();
    // Data packets take bytes 2-4 from the bind packet, even when the first
    // probe is acknowledged before one was built.
    build_bind_packet();
    phase = 0;
    CLOCK_StartTimer(50000, hm830_callback);
}
}  // namespace

constexpr ProtoDesc HM830_Desc = {
    .max_channels = HM830_CHANNELS,
    .default_channels = HM830_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t HM830_Cmds(ProtoCommand cmd) { return PROTO_Command(HM830_Desc, cmd); }
