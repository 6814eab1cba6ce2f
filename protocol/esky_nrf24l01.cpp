// The ESky helicopter receivers on the nRF24L01: frames of six packets on two
// channels drawn at every start, announced by bind packets on channel 50.
// Entry point ESKY_Cmds (protocol/interface.h).
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int ESKY_CHANNELS = 6;
constexpr uint8_t PACKET_SIZE = 13;
constexpr uint8_t FRAME_PACKETS = 6;
constexpr uint8_t BIND_CHANNEL = 50;
constexpr uint16_t BIND_PACKETS = 1000;
// The announced bind time follows from the two neighbours: 1000 packets spaced 3333 microseconds
// apart take 3333 ms, so a change to BIND_PACKETS or PERIOD has to be carried over here.
constexpr uint32_t BIND_MSEC = 3333;
constexpr uint16_t PERIOD = 3333;
constexpr uint16_t STEP_DELAY = 150;
constexpr uint16_t RETRY_DELAY = 100;

// The two start phases last one call, in which esky_init2 draws the channels. BIND_START then
// leads through BINDING to DATA, while DATA_START goes straight to DATA.
enum Phase : uint8_t { BIND_START = 0, DATA_START = 1, BINDING = 2, DATA = 3 };

uint8_t packet[PACKET_SIZE];
uint8_t tx_id[4];
uint8_t channel_code;
uint8_t rf_channels[FRAME_PACKETS];
uint8_t end_bytes[FRAME_PACKETS];
uint8_t rf_ch_num;
uint16_t input[ESKY_CHANNELS];
uint16_t counter;
bool packet_sent;
uint32_t packet_counter;
uint8_t tx_power;
uint8_t phase;

void set_tx_id(uint32_t s) {
    // These three bytes go out reversed in the bind packet. The fixed fourth byte completes the
    // data address and is not announced.
    PROTO_IdBytesMsbFirst(s, std::span<uint8_t>(tx_id, 3));
    tx_id[3] = 0xBB;
}

void initialize_tx_id() {
    const auto f = static_cast<uint32_t>(Model.fixed_id);
    // A fixed ID is repeated in the upper half before the XOR, so 0x1234 becomes 0x12341234. A
    // fixed ID of zero means none is set, and the model's checksum gives a number from 0 to 999998
    // instead.
    set_tx_id(f ? TXID_SEED ^ (f + (f << 16)) : PROTO_ModelCrc() % 999999);
}

void set_data_address() {
    // 0x02 selects four-byte addresses, matching the four bytes written to both address registers
    // below. Binding runs with three-byte ones, so the width has to change together with the
    // address.
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x02);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, tx_id, 4);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, tx_id, 4);
}

void esky_init(bool bind) {
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    if (bind) {
        static constexpr uint8_t bind_addr[3] = {0, 0, 0};
        NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x01);
        NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, bind_addr, 3);
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, bind_addr, 3);
    } else {
        set_data_address();
    }
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_SetPower(tx_power);
    // The three interrupt flags in STATUS are cleared by writing ones to them.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    for (uint8_t reg = NRF24L01_11_RX_PW_P0; reg <= NRF24L01_16_RX_PW_P5; reg++)
        NRF24L01_WriteReg(reg, PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
}

// The two channels of this start: six packets a frame, three on each.
void esky_init2() {
    NRF24L01_FlushTx();
    packet_sent = false;
    rf_ch_num = 0;
    // One draw r, 0 to 73, settles both channels, so the single channel_code in the bind packet
    // stands for the pair. With r = 20 the code is 30, c1 is 137 % 74 + 10 = 73 and c2 is 100 % 74
    // + 10 = 36. The two are 37 apart for any r, and doubling the highest channel, 83, still fits
    // a byte.
    const uint32_t r = rand32() % 74;
    channel_code = static_cast<uint8_t>(r + 10);
    const auto c1 = static_cast<uint8_t>((5 * r + 37) % 74 + 10);
    const auto c2 = static_cast<uint8_t>(5 * r % 74 + 10);
    const uint8_t ends[3] = {6, static_cast<uint8_t>(2 * c1), static_cast<uint8_t>(2 * c2)};
    // For r = 20 the frame runs on 73, 73, 73, 36, 36, 36 with the end bytes 6, 146, 72, 6, 146,
    // 72.
    for (int i = 0; i < FRAME_PACKETS; i++) {
        rf_channels[i] = i < 3 ? c1 : c2;
        end_bytes[i] = ends[i % 3];
    }
    NRF24L01_SetTxRxMode(MODE_TX);
    // Compared with the 0x0C written by esky_init, this adds the power-up bit; the two-byte CRC
    // setting stays.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

void read_channels() {
    for (int i = 0; i < ESKY_CHANNELS; i++)
        input[i] = static_cast<uint16_t>(PROTO_ScaleChannelClamped(Channels[i], 1500, 500, 1000, 2000));
}

void send_packet(bool bind) {
    uint8_t channel = BIND_CHANNEL;
    if (bind) {
        packet[0] = tx_id[2];
        packet[1] = tx_id[1];
        packet[2] = tx_id[0];
        packet[3] = channel_code;
        packet[4] = 0x18;
        packet[5] = 0x29;
        std::memset(&packet[6], 0, PACKET_SIZE - 6);
    } else {
        // The sticks are read at the first packet of a frame only, so its six packets carry the
        // same values.
        if (rf_ch_num == 0) read_channels();
        for (int i = 0; i < ESKY_CHANNELS; i++) {
            // High byte first: 1500 is 0x05DC and goes out as 0x05, 0xDC. Six channels fill bytes
            // 0 to 11, which leaves byte 12 for the end byte.
            packet[2 * i] = static_cast<uint8_t>(input[i] >> 8);
            packet[2 * i + 1] = static_cast<uint8_t>(input[i]);
        }
        channel = rf_channels[rf_ch_num];
        packet[12] = end_bytes[rf_ch_num];
        rf_ch_num = static_cast<uint8_t>((rf_ch_num + 1) % FRAME_PACKETS);
    }
    packet_sent = false;
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, PACKET_SIZE);
    packet_counter++;
    packet_sent = true;
    // A changed power setting is taken up between frames. While binding, rf_ch_num stays 0, so the
    // test is made after each bind packet.
    if (rf_ch_num == 0 && tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
}

// The previous packet has not left yet.
bool waiting() { return packet_sent && !NRF24L01_PacketSent(); }

// The return value is the delay until the next call. While the chip still holds the last packet,
// the callback comes back after RETRY_DELAY without touching counter or rf_ch_num, so no packet of
// the sequence is skipped.
uint16_t esky_callback() {
    switch (phase) {
        case BIND_START:
        case DATA_START:
            esky_init2();
            phase = phase == BIND_START ? BINDING : DATA;
            return STEP_DELAY;
        case BINDING:
            if (waiting()) return RETRY_DELAY;
            send_packet(true);
            // The last bind packet switches to the data address. rf_ch_num is still 0 here, so
            // data begins with a full frame and fresh stick values.
            if (--counter == 0) {
                phase = DATA;
                set_data_address();
                PROTOCOL_SetBindState(0);
            }
            return PERIOD;
        default:
            if (waiting()) return RETRY_DELAY;
            send_packet(false);
            return PERIOD;
    }
}

// The timer is stopped first so that the callback cannot run on half-prepared state. tx_power and
// tx_id have to be set before esky_init, which writes the power and, without binding, the address
// to the chip.
void initialize(bool bind) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    packet_counter = 0;
    std::memset(packet, 0, sizeof packet);
    if (bind) {
        phase = BIND_START;
        counter = BIND_PACKETS;
        PROTOCOL_SetBindState(BIND_MSEC);
    } else {
        phase = DATA_START;
    }
    initialize_tx_id();
    esky_init(bind);
    CLOCK_StartTimer(50000, esky_callback);
}
}  // namespace

constexpr ProtoDesc ESKY_Desc = {
    .max_channels = ESKY_CHANNELS,
    .default_channels = ESKY_CHANNELS,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .deinit = ProtoDeinit::StopOnlyZero,
    .check_answers_zero = true,
    .start = initialize,
};

intptr_t ESKY_Cmds(ProtoCommand cmd) { return PROTO_Command(ESKY_Desc, cmd); }
