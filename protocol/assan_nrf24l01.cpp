// The ASSAN receivers on the nRF24L01. Binding is started by the receiver:
// the transmitter listens on channel 3 until it hears one, then sends twenty
// bind packets; data then alternates between two channels, each with its own
// address, two packets a visit. Entry point ASSAN_Cmds (protocol/interface.h).
#include "protocol/assan_nrf24l01.h"

#include <cstring>
#include <span>

#include "core/rand.h"
#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 8;
constexpr uint8_t PACKET_SIZE = 20;
constexpr uint8_t ID_AT = 20;       // the identifier in packet[20..23]
constexpr uint8_t ID_NEXT_AT = 24;  // each of its bytes plus 1 in [24..27]
constexpr uint8_t BIND_CHANNEL = 3;
constexpr uint8_t BIND_PACKETS = 20;
constexpr uint8_t RX_DONE = 0x13;
constexpr uint8_t bind_addr[4] = {0x80, 0x80, 0x80, 0xB8};
// Draws for the second channel before taking one that always fits.
constexpr int CHANNEL_DRAWS = 1000;

enum State : uint8_t {
    BIND0 = 0,
    BIND1 = 1,
    BIND2 = 2,
    BIND3 = 3,
    DATA0 = 4,
    DATA1 = 5,
    DATA2 = 6,
    DATA3 = 7,
    WAIT = 0x80,  // a waiting state: counts calls before going on
};

uint8_t packet[ID_NEXT_AT + 4];
uint8_t hopping_frequency[2];
uint8_t hopping_frequency_no;
uint32_t packet_count;
uint8_t state;
uint8_t tx_power;

void initialize_txid() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    uint8_t sum = 0;
    for (int i = 0; i < 4; i++) {
        const auto b = static_cast<uint8_t>(s);
        s >>= 8;
        packet[ID_AT + i] = b;
        packet[ID_NEXT_AT + i] = static_cast<uint8_t>(b + 1);
        sum = static_cast<uint8_t>(sum + b);
    }
    uint8_t h = static_cast<uint8_t>((sum % 25 + 2) * 2);
    if (h & 0x02) h |= 0x01;
    hopping_frequency[0] = h;
    // A channel just above twice the first, not at it; the generator finds
    // one within a few draws, and the bound keeps a start from ever hanging.
    for (int n = 0;; n++) {
        if (n == CHANNEL_DRAWS) {
            hopping_frequency[1] = static_cast<uint8_t>(2 * h + 1);
            break;
        }
        rand32_r(&s, 0);
        const auto c = static_cast<uint8_t>(s % 9 + 2 * h - 5);
        if (c <= 118 && c >= h + 1 && c != 2 * h) {
            hopping_frequency[1] = c;
            break;
        }
    }
}

void put_reversed_id() {
    for (int i = 0; i < 4; i++) packet[16 + i] = packet[ID_AT + 3 - i];
}

void build_bind_packet() {
    std::memset(packet, 0x05, 15);
    packet[15] = 0x99;
    put_reversed_id();
}

void build_data_packet() {
    for (int i = 0; i < 8; i++) {
        const int32_t w = PROTO_Clamp(int64_t{PROTO_ScaleChannel(Channels[i], 1497, 497)} * 8, 0, 0xFFFF);
        packet[2 * i] = static_cast<uint8_t>(w >> 8);
        packet[2 * i + 1] = static_cast<uint8_t>(w);
    }
    put_reversed_id();
}

void send_packet() {
    build_data_packet();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, PACKET_SIZE);
    if (tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
}

// A receiver asks to bind: a packet whose byte 19 is 0x13.
bool receiver_heard() {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR)) return false;
    NRF24L01_ReadPacket(std::span<uint8_t>(packet, PACKET_SIZE), PACKET_SIZE);
    return packet[19] == RX_DONE;
}

uint16_t assan_callback() {
    // States that hand over to the next one do so within the same call.
    for (;;) {
        switch (state) {
            case BIND0:
                NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
                NRF24L01_SetBitrate(NRF24L01_BR_1M);
                NRF24L01_SetTxRxMode(MODE_RX);
                state = BIND1;
                continue;
            case BIND1:
                if (!receiver_heard()) return 1000;
                NRF24L01_SetTxRxMode(MODE_OFF);
                NRF24L01_SetTxRxMode(MODE_TX);
                build_bind_packet();
                packet_count = 0;
                state = WAIT | BIND2;
                return 10000;
            case WAIT | BIND2:
                if (++packet_count == 27) {
                    packet_count = 0;
                    state = BIND2;
                }
                return 10000;
            case BIND2:
                if (++packet_count == BIND_PACKETS) packet[15] = RX_DONE;
                NRF24L01_WritePayload(packet, PACKET_SIZE);
                if (packet_count == BIND_PACKETS) {
                    packet_count = 0;
                    state = WAIT | BIND3;
                }
                return 22520;
            case WAIT | BIND3:
                if (++packet_count == 217) state = BIND3;
                return 10000;
            case BIND3:
                PROTOCOL_SetBindState(0);
                NRF24L01_SetBitrate(NRF24L01_BR_250K);
                NRF24L01_SetTxRxMode(MODE_OFF);
                NRF24L01_SetTxRxMode(MODE_TX);
                state = DATA0;
                continue;
            case DATA0:
            case DATA3:
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, &packet[ID_AT + 4 * hopping_frequency_no],
                                            4);
                NRF24L01_WriteReg(NRF24L01_05_RF_CH, hopping_frequency[hopping_frequency_no]);
                hopping_frequency_no ^= 1;
                state = DATA1;
                return 2000;
            case DATA1:
            case DATA2:
                send_packet();
                state++;
                return 5000;
            default:
                // No state leads here; 0 would mean "again on the next tick",
                // so the timer is stopped instead.
                CLOCK_StopTimer();
                return 0;
        }
    }
}

void init() {
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x02);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bind_addr, 4);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, bind_addr, 4);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, PACKET_SIZE);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
}

void initASSAN(bool bind) {
    CLOCK_StopTimer();
    std::memset(packet, 0, sizeof packet);
    initialize_txid();
    init();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    hopping_frequency_no = 0;
    packet_count = 0;
    if (bind) {
        state = BIND0;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        state = BIND3;
        PROTOCOL_SetBindState(0);
    }
    CLOCK_StartTimer(50000, assan_callback);
}
}  // namespace

void ASSAN_ForceState(uint8_t s) { state = s; }

constexpr ProtoDesc ASSAN_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initASSAN,
};

intptr_t ASSAN_Cmds(ProtoCommand cmd) { return PROTO_Command(ASSAN_Desc, cmd); }
