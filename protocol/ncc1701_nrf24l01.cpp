// NCC1701 toy receivers on the plain nRF24L01 at 250 kbit/s with the chip's
// CRC off: whitened 16-byte packets closed by a CRC of the module's own, each
// followed by a receive window. Binding is a two-step handshake in which the
// receiver supplies its identifier; its later answers carry a status byte
// shown as the signal value.
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/ncc1701_crypt.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr uint8_t NCC_CHANNELS = 5;
constexpr uint8_t DATA_HOPS = 3;
constexpr uint8_t BIND_HOP = 4;  // bind channels at 4 and 5

struct NccTxData {
    uint8_t addr[3];
    uint8_t channels[DATA_HOPS];
};
// clang-format off
constexpr NccTxData NCC_TX_DATA[9] = {
    {{0x6D, 0x97, 0x04}, {72, 67, 38}}, {{0x35, 0x4B, 0x80}, {68, 76, 11}}, {{0x50, 0xE2, 0x32}, {45, 75, 10}},
    {{0xBF, 0x34, 0xF3}, {69, 77, 13}}, {{0xDD, 0x7D, 0x5A}, {70, 40, 35}}, {{0xED, 0x19, 0x06}, {44, 74, 9}},
    {{0xE9, 0xA8, 0x91}, {43, 73, 7}},  {{0x66, 0x17, 0x7D}, {72, 67, 38}}, {{0xC2, 0x93, 0x55}, {68, 76, 11}},
};
// clang-format on
constexpr uint8_t chip_addr[5] = {0xE7, 0xE7, 0xC7, 0xD7, 0x67};
// Bytes 0-1 go out in bind packets until the bind answer replaces them; bytes 2-4 fill data
// packets until the first data answer supplies the receiver's own.
constexpr uint8_t rx_id_start[5] = {0x00, 0x00, 0x20, 0x20, 0x20};

// Each listen state stands right after its send state, because the callback gets back from
// listening with phase--: DATA_LISTEN (5) returns to DATA (4). Keep the pairs adjacent when adding
// a state.
enum Phase : uint8_t { BIND = 0, BIND_LISTEN, DATA_FIRST, DATA_FIRST_LISTEN, DATA, DATA_LISTEN };

// Shared by sending and receiving: an answer overwrites bytes 0-12, so what is needed from it must
// be taken before the next build_packet.
uint8_t packet[NCC1701_PACKET_SIZE];
uint8_t rx_tx_addr[5];
uint8_t rx_id[5];
uint8_t hopping_frequency[6];
uint8_t hopping_frequency_no;
uint8_t phase;
uint8_t tx_power;

void init_identity() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    PROTO_IdBytesLsbFirst(s, std::span<uint8_t>(rx_tx_addr, 4));
    rand32_r(&s, 0);
    rx_tx_addr[4] = static_cast<uint8_t>(s);
    // Byte 3 picks the row and is not among the three bytes copied over below. For example 0x20 is
    // 32, and 32 % 9 = 5 gives the address start 0xED 0x19 0x06 with channels 44, 74 and 9.
    const NccTxData& row = NCC_TX_DATA[rx_tx_addr[3] % 9];
    std::memcpy(rx_tx_addr, row.addr, 3);
    std::memcpy(hopping_frequency, row.channels, DATA_HOPS);
}

void ncc_init() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, chip_addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, chip_addr, 5);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, NCC1701_ANSWER_SIZE);
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    NRF24L01_SetPower(tx_power);
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x06);  // powered up, chip CRC off
}

uint8_t scaled(int ch, int32_t a, int32_t b) {
    return static_cast<uint8_t>(PROTO_MapChannelClamped(Channels[ch], a, b));
}

// Fills bytes 0-13 in either form, so nothing of an earlier answer is left in the packet;
// NCC1701_CryptPacket adds bytes 14-15.
void build_packet(bool bind) {
    packet[0] = bind ? 0xBB : 0xAA;
    packet[1] = rx_tx_addr[0];
    packet[2] = rx_tx_addr[1];
    packet[3] = rx_id[0];
    packet[4] = rx_id[1];
    if (bind) {
        packet[5] = 0x01;
        packet[6] = rx_tx_addr[2];
        std::memset(&packet[7], 0x55, 7);
        return;
    }
    packet[5] = scaled(2, 0, 61);
    packet[6] = scaled(1, 0, 255);
    packet[7] = scaled(0, 255, 0);
    packet[8] = scaled(3, 255, 0);
    packet[9] = rx_id[2];
    packet[10] = rx_id[3];
    packet[11] = rx_id[4];
    packet[12] = Channels[4] > 0 ? 0x02 : 0x00;
    // The sum of the control bytes modulo 256, taken before whitening. With all four sticks at
    // their low end and the switch off it is 0 + 0 + 255 + 255 + 0 = 510, stored as 254.
    packet[13] = static_cast<uint8_t>(packet[5] + packet[6] + packet[7] + packet[8] + packet[12]);
}

void write_packet(bool bind) {
    build_packet(bind);
    if (bind) {
        // The flip works because BIND_HOP is even. It comes before tuning, so the first bind
        // packet goes out on entry 5, channel 42.
        hopping_frequency_no ^= 1;  // 4 and 5 in turn
    } else {
        // The data phase is entered from a bind channel (4 or 5): anything
        // past the last data channel starts the list again.
        hopping_frequency_no =
            hopping_frequency_no >= DATA_HOPS - 1 ? 0 : static_cast<uint8_t>(hopping_frequency_no + 1);
    }
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, hopping_frequency[hopping_frequency_no]);
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_TX);
    // Written after the mode change so that this value stands: powered up, transmitting, chip CRC
    // off.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x06);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    NCC1701_CryptPacket(packet);
    NRF24L01_WritePayload(packet, NCC1701_PACKET_SIZE);
    NRF24L01_FollowPower(tx_power);
}

// An answer from our receiver: a payload arrived, its CRC holds and it names
// this transmitter (and, once known, the receiver).
bool answer_received(bool check_rx_id) {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR)) return false;
    const uint8_t n =
        NRF24L01_ReadPacket(std::span<uint8_t>(packet, NCC1701_ANSWER_SIZE), NCC1701_ANSWER_SIZE);
    std::span<uint8_t> answer(packet, n);
    if (!NCC1701_DecryptAnswer(answer)) return false;
    if (answer[1] != rx_tx_addr[0] || answer[2] != rx_tx_addr[1]) return false;
    return !check_rx_id || (answer[3] == rx_id[0] && answer[4] == rx_id[1]);
}

uint16_t ncc1701_callback() {
    switch (phase) {
        case BIND:
            if (answer_received(false)) {
                rx_id[0] = packet[3];
                rx_id[1] = packet[4];
                NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
                phase = DATA_FIRST;
                // Equal to 2000 + 8333, one whole send and listen round. The chip is left
                // receiving meanwhile, and the cleared STATUS lets DATA_FIRST notice a new answer.
                return 10333;
            }
            write_packet(true);
            phase = BIND_LISTEN;
            return 2000;
        case DATA_FIRST:
            // The answer must now also carry the id bytes learnt in BIND. Until one comes, data
            // packets keep going out with the starting values in rx_id bytes 2-4; only a new start
            // leads back to BIND.
            if (answer_received(true)) {
                std::memcpy(&rx_id[2], &packet[8], 3);
                NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
                PROTOCOL_SetBindState(0);
                phase = DATA;
                return 10333;
            }
            write_packet(false);
            phase = DATA_FIRST_LISTEN;
            return 2000;
        case DATA:
            // Telemetry is read before write_packet reuses the buffer. STATUS needs no clearing
            // here, as write_packet does it.
            if (answer_received(true))
                NCC1701_UpdateTelemetry(std::span<const uint8_t>(packet, NCC1701_ANSWER_SIZE));
            write_packet(false);
            phase = DATA_LISTEN;
            return 2000;
        case BIND_LISTEN:
        case DATA_FIRST_LISTEN:
        case DATA_LISTEN:
            NRF24L01_SetTxRxMode(MODE_OFF);
            NRF24L01_SetTxRxMode(MODE_RX);
            NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x07);
            // Empties the receive FIFO, so the next send state does not take an old payload for an
            // answer from this window.
            NRF24L01_FlushRx();
            phase--;
            return 8333;
        default: return 1000;
    }
}

void initialize(bool) {
    CLOCK_StopTimer();
    PROTOCOL_SetBindState(0xFFFFFFFF);
    init_identity();
    // The receiver's id is forgotten at each start, so the run has to begin at BIND whatever the
    // argument says.
    std::memcpy(rx_id, rx_id_start, sizeof rx_id);
    hopping_frequency[BIND_HOP] = 8;
    hopping_frequency[BIND_HOP + 1] = 42;
    hopping_frequency_no = BIND_HOP;
    tx_power = static_cast<uint8_t>(Model.tx_power);
    ncc_init();
    phase = BIND;
    CLOCK_StartTimer(500, ncc1701_callback);
}
}  // namespace

constexpr ProtoDesc NCC1701_Desc = {
    .max_channels = NCC_CHANNELS,
    .default_channels = NCC_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t NCC1701_Cmds(ProtoCommand cmd) { return PROTO_Command(NCC1701_Desc, cmd); }
