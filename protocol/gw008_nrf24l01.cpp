// GW008 quadcopters: XN297 enhanced mode (packet control field, CRC adjusted
// by 0x3C7D) at 1 Mbit/s, 15-byte payloads. Binding is a handshake: bind
// packets alternate with receive windows until the receiver answers with
// the transmitter's identifier and its own, which the data packets carry.
#include "protocol/gw008_answer.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 15;
constexpr int MAX_CHANNELS = 6;
constexpr uint8_t BIND_CHANNEL = 2;
constexpr uint8_t address[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};

// BIND and BIND_LISTEN alternate until an answer is accepted. BIND first checks what the previous
// window brought in, then sends the next bind packet.
enum Phase : uint8_t { BIND = 0, BIND_LISTEN = 1, DATA = 2 };

uint8_t txid[2];
uint8_t rxid;
uint8_t rf_chans[4];
uint8_t phase;

void initialize_txid() {
    const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    // The whole shifted value goes into the modulo.
    for (int i = 0; i < 4; i++) rf_chans[i] = static_cast<uint8_t>((s >> (8 * i)) % 55 + 16);
    txid[0] = static_cast<uint8_t>(s);
    txid[1] = static_cast<uint8_t>(s >> 8);
}

void chip_setup() {
    // The chip's own acknowledgement and retransmission are off, because the handshake is carried
    // out by gw008_callback.
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_07_STATUS, 0x70},    {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01}, {NRF24L01_11_RX_PW_P0, PACKET_SIZE + 2},
        {NRF24L01_03_SETUP_AW, 0x03},  {NRF24L01_04_SETUP_RETR, 0x00},
    };
    NRF24TOY_ChipSetup({.tx_addr = address, .rx_addr = address, .regs = regs, .feature = 0x01});
}

void build(uint8_t* p, bool bind) {
    p[0] = txid[0];
    // Cleared before the branches, since the data branch then overwrites bytes 6 and 7.
    for (int i = 6; i <= 12; i++) p[i] = 0;
    if (bind) {
        p[1] = 0x55;
        // The bind packet tells the receiver the four channels that the data packets will hop
        // over.
        for (int i = 0; i < 4; i++) p[2 + i] = rf_chans[i];
        p[13] = 0xAA;
    } else {
        p[1] = NRF24TOY_On(6) ? 0x41 : 0x01;
        // Channels 1 and 4 are sent reversed, from 200 down to 0, while 2 and 3 run upwards.
        p[2] = static_cast<uint8_t>(NRF24TOY_Scale(1, 200, 0));
        p[3] = static_cast<uint8_t>(NRF24TOY_Scale(2, 0, 200));
        p[4] = static_cast<uint8_t>(NRF24TOY_Scale(4, 200, 0));
        p[5] = static_cast<uint8_t>(NRF24TOY_Scale(3, 0, 200));
        p[6] = 0xAA;
        p[7] = 0x02;
        p[13] = rxid;
    }
    p[14] = txid[1];
}

// The receiver's answer, when one is waiting and it is ours.
bool answer_received() {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR)) return false;
    uint8_t answer[GW008_ANSWER_SIZE];
    const uint8_t length = XN297_ReadEnhancedPayload(answer, GW008_ANSWER_SIZE);
    // The id is kept as an int so that -1 stays distinct from every byte value, 0 and 255
    // included. A rejected packet leaves rxid unchanged and the handshake goes on.
    const int id = GW008_AnswerRxId(answer, length, txid);
    if (id < 0) return false;
    rxid = static_cast<uint8_t>(id);
    return true;
}

// While binding, one round takes 5300: 300 after the bind packet, then a window of 5000. Once an
// answer is accepted the phase stays DATA until the next initialize.
uint16_t gw008_callback() {
    switch (phase) {
        case BIND:
            // Must come before the bind packet is sent, as this is where the window opened by
            // BIND_LISTEN is evaluated. On success this call only switches back to transmitting;
            // the first data packet follows 2400 later.
            if (answer_received()) {
                NRF24L01_SetTxRxMode(MODE_OFF);
                NRF24L01_SetTxRxMode(MODE_TX);
                PROTOCOL_SetBindState(0);
                phase = DATA;
                return 2400;
            }
            NRF24L01_SetTxRxMode(MODE_OFF);
            NRF24L01_SetTxRxMode(MODE_TX);
            NRF24TOY_SendPacket(true);
            phase = BIND_LISTEN;
            return 300;
        case BIND_LISTEN:
            NRF24L01_SetTxRxMode(MODE_OFF);
            // Drops older payloads, so the next check sees what arrives in this window.
            NRF24L01_FlushRx();
            NRF24L01_SetTxRxMode(MODE_RX);
            // In the nRF24L01's CONFIG register, 0x0F means powered up, receiving, with a two-byte
            // CRC.
            XN297_Configure(0x0F);
            phase = BIND;
            return 5000;
        default: NRF24TOY_SendPacket(false); return 2400;
    }
}

// Each data channel carries two packets in a row.
constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .packets_per_hop = 2,
    .bind_msec = 0xFFFFFFFF,  // until the receiver answers
    .first_delay = 500,
    .period = 2400,
    .chip_setup = chip_setup,
    .build = build,
    .shape = NRF24_XN297_TOY.With(Nrf24Framing::Xn297Enhanced).With(Nrf24BindEnd::AfterLast),
    .enhanced_crc_xor = 0x3C7D,
    .bind_channel = BIND_CHANNEL,
    .max_channels = MAX_CHANNELS,
    .callback = gw008_callback,
};

void initialize(bool) {
    initialize_txid();
    // The phase and the receiver id are reset before NRF24TOY_Start is handed the callback, so its
    // first call begins a new handshake even if the last run ended in DATA.
    rxid = 0;
    phase = BIND;
    NRF24TOY_Start(desc, true);
    NRF24TOY_SetHops(rf_chans);
}
}  // namespace

constexpr ProtoDesc GW008_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t GW008_Cmds(ProtoCommand cmd) { return PROTO_Command(GW008_Desc, cmd); }
