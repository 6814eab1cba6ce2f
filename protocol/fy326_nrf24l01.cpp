// The FY326 and FY319 quadcopters on the nRF24L01. Every start binds: FY326
// sends one bind packet, listens once and goes on with a fixed receiver id;
// FY319 waits for the receiver, answers it 255 times and takes its id.
// Data hops over five channels. Entry point FY326_Cmds (protocol/interface.h).
#include <array>
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 11;
constexpr uint8_t PACKET_SIZE = 15;
constexpr uint8_t NUM_CHANS = 5;
constexpr uint8_t BIND_CHANNEL = 23;
constexpr uint8_t rx_tx_addr[5] = {0x15, 0x59, 0x23, 0xC6, 0x29};

enum Option : int { OPT_FORMAT = 0, OPT_EXPERT = 1 };
enum Expert : int16_t { EXPERT_ON = 0, EXPERT_OFF = 1 };
const char* const fy326_opts[] = {"Format", "FY326", "FY319", nullptr, "Expert",
                                  "On",     "Off",   nullptr, nullptr};

// The numbers are not the running order: FY326 goes from FY326_BIND to FY326_LISTEN and only then
// to FY326_BIND_DONE.
enum Phase : uint8_t {
    FY326_BIND = 0,
    FY326_BIND_DONE = 1,
    FY326_LISTEN = 2,
    DATA = 3,
    FY319_LISTEN = 4,
    FY319_WAIT = 5,
    FY319_ANSWER = 6,
};

// What sets the two formats apart.
struct Format {
    // The nRF24L01 codes this as the length minus two, so 0x01 means 3 bytes and 0x03 means 5. It
    // has to agree with addr_len.
    uint8_t setup_aw;  // address width register
    uint8_t addr_len;  // address bytes in use
    uint8_t start_phase;
    bool single_channel;  // all five hops on one channel
    bool stick_bytes;     // bytes 6-8 carry the sticks again (else txid 0-2)
};
constexpr std::array<Format, 2> formats = {{
    {0x01, 3, FY326_BIND, false, false},  // FY326
    {0x03, 5, FY319_LISTEN, true, true},  // FY319
}};
// Any option value other than 1 selects FY326, so the index stays inside the table.
const Format& format() { return formats[Model.protocol_opts[OPT_FORMAT] == 1 ? 1 : 0]; }

constexpr Nrf24FlagBit flag_bits[] = {{9, 0, 0x80}, {10, 0, 0x40}, {6, 0, 0x02}, {11, 0, 0x01}};

// Shared by both directions: the FY319 receiver's packet is read into it and sent back from it,
// while build_packet rewrites all 15 bytes.
uint8_t packet[PACKET_SIZE];
uint8_t txid[5];
uint8_t rxid;
uint8_t rf_chans[NUM_CHANS];
// Index of the next data hop. Bind packets leave it alone, so data starts at rf_chans[0].
uint8_t current_chan;
uint8_t bind_counter;
uint8_t phase;
uint8_t tx_power;

// Channel ch (1-based) limited to +-100 %, mapped onto a..b.
uint8_t scale_channel(int ch, int32_t a, int32_t b) {
    return static_cast<uint8_t>(PROTO_MapChannelClamped(Channels[ch - 1], a, b));
}

void build_packet(bool bind) {
    packet[0] = txid[3];
    if (bind) {
        packet[1] = 0x55;
    } else {
        packet[1] = static_cast<uint8_t>(NRF24_Flags(flag_bits) |
                                         (Model.protocol_opts[OPT_EXPERT] == EXPERT_ON ? 0x04 : 0));
    }
    // Channels 1 and 4 run backwards: the low end of the stick sends 200, the centre 100 and the
    // high end 0.
    packet[2] = static_cast<uint8_t>(200 - scale_channel(1, 0, 200));
    packet[3] = scale_channel(2, 0, 200);
    packet[4] = static_cast<uint8_t>(200 - scale_channel(4, 0, 200));
    packet[5] = scale_channel(3, 0, 200);
    if (format().stick_bytes) {
        // Inverting a byte equals 255 minus its value, so 0 becomes 255. This is the same reversal
        // as in bytes 2 and 4, on a finer scale.
        packet[6] = static_cast<uint8_t>(~scale_channel(1, 0, 255));
        packet[7] = scale_channel(2, 0, 255);
        packet[8] = static_cast<uint8_t>(~scale_channel(4, 0, 255));
    } else {
        std::memcpy(&packet[6], txid, 3);
    }
    // Bytes 9-11 are signed steps worked out from bytes 2-4, which must already be filled in: 0
    // gives -10 (sent as 0xF6), 100 gives 0 and 200 gives 10.
    for (int i = 0; i < 3; i++) packet[9 + i] = static_cast<uint8_t>(packet[2 + i] / 10 - 10);
    packet[12] = 0;
    packet[13] = rxid;
    packet[14] = txid[4];
}

// tx_power remembers the last setting given to the chip, so the power is written again only when
// the model's value changes.
void check_tx_power() {
    if (tx_power == static_cast<uint8_t>(Model.tx_power)) return;
    tx_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_SetPower(tx_power);
}

void send_packet(bool bind) {
    build_packet(bind);
    if (bind) {
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
    } else {
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_chans[current_chan]);
        current_chan = static_cast<uint8_t>((current_chan + 1) % NUM_CHANS);
    }
    // Writing ones clears the three interrupt flags. The flush then drops any payload still
    // queued, leaving the new packet alone in the FIFO.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, PACKET_SIZE);
    check_tx_power();
}

// The receive FIFO is emptied before the receiver is switched on, so a payload left from earlier
// is not taken for an answer.
void listen() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_FlushRx();
    NRF24L01_SetTxRxMode(MODE_RX);
}

void transmit() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_TX);
}

// The receiver's packet becomes the answer: its id kept, ours put in.
bool take_receiver_packet() {
    // Without a received packet nothing is touched, neither packet nor rxid, and FY319_WAIT simply
    // polls again.
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR)) return false;
    NRF24L01_ReadPacket(packet, PACKET_SIZE);
    rxid = packet[13];
    packet[0] = txid[3];
    packet[1] = 0x80;
    packet[14] = txid[4];
    // This format has all its hops on one channel, so rf_chans[0] describes the whole set; bytes
    // 2-5 each carry it. Bytes 6-13 go back just as they were received.
    std::memset(&packet[2], rf_chans[0], 4);
    transmit();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    bind_counter = 255;
    return true;
}

// Each call does the work of one phase and returns the delay until the next call. FY319 runs
// through LISTEN, WAIT and ANSWER before DATA. Nothing leads back out of DATA except a new
// initialize.
uint16_t fy326_callback() {
    switch (phase) {
        case FY326_BIND:
            bind_counter = 16;
            send_packet(true);
            phase = FY326_LISTEN;
            return 300;
        case FY326_LISTEN:
            listen();
            phase = FY326_BIND_DONE;
            return 1500;
        case FY326_BIND_DONE:
            // The receiver's answer is not read: FY326 receivers take this id.
            rxid = 0x7E;
            packet[13] = rxid;
            // Changed only now, after the bind packet has carried the generated value in byte 6
            // and rf_chans has been derived from it. Data packets carry 0xAA there instead, while
            // the hop channels stay as they were.
            txid[0] = 0xAA;
            transmit();
            PROTOCOL_SetBindState(0);
            phase = DATA;
            return 1500;
        case FY319_LISTEN:
            listen();
            NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
            phase = FY319_WAIT;
            return 300;
        // There is no time limit: the phase polls every 300 until a packet arrives.
        case FY319_WAIT:
            if (take_receiver_packet()) phase = FY319_ANSWER;
            return 300;
        case FY319_ANSWER:
            NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
            NRF24L01_FlushTx();
            NRF24L01_WritePayload(packet, PACKET_SIZE);
            // The marker changes after the payload has been written, so the packets sent at counts
            // 255 to 250 (six) carry 0x80 and the remaining 249 carry 0x40.
            if (bind_counter == 250) packet[1] = 0x40;
            if (--bind_counter == 0) {
                PROTOCOL_SetBindState(0);
                phase = DATA;
            }
            return 1500;
        default: send_packet(false); return 1500;
    }
}

void initialize_txid() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    PROTO_IdBytesMsbFirst(s, std::span<uint8_t>(txid, 4));
    // The first four bytes are already stored, so txid[4] comes from a later state of the same
    // generator and is just as repeatable for a given id.
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    txid[4] = static_cast<uint8_t>(s);
    if (format().single_channel) {
        // The mask keeps the channel within the seven bits of the RF_CH register. send_packet
        // still steps through five entries, all equal.
        std::memset(rf_chans, txid[0] & 0x7F, NUM_CHANS);
        return;
    }
    // Each hop has its own band of 16 channels, so no two can coincide. With txid[0] = 0x5A and
    // txid[1] = 0x3C the first four are 0x0A, 0x15, 0x2C and 0x33.
    rf_chans[0] = txid[0] & 0x0F;
    rf_chans[1] = static_cast<uint8_t>((txid[0] >> 4) + 0x10);
    rf_chans[2] = static_cast<uint8_t>((txid[1] & 0x0F) + 0x20);
    rf_chans[3] = static_cast<uint8_t>((txid[1] >> 4) + 0x30);
    rf_chans[4] = static_cast<uint8_t>((txid[2] >> 4) + 0x40);
}

void fy326_init() {
    const Format& f = format();
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, f.setup_aw);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_tx_addr, f.addr_len);
    // Pipe 0 listens on the transmit address, so both directions share one address.
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, rx_tx_addr, f.addr_len);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_CHANNEL);
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    NRF24L01_SetPower(tx_power);
    // On an nRF24L01 without the plus, DYNPD and FEATURE take writes only after this command, so
    // it has to come before them.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
}

// The timer is stopped first so that the callback cannot run on half-set state, and it is started
// last. tx_power must be set before fy326_init, which passes it to the chip.
void initialize(bool) {
    CLOCK_StopTimer();
    PROTOCOL_SetBindState(0xFFFFFFFF);
    tx_power = static_cast<uint8_t>(Model.tx_power);
    // The FY326 bind packet carries this value in byte 13, until an id is set at the end of
    // binding.
    rxid = 0xAA;
    phase = format().start_phase;
    bind_counter = 16;
    current_chan = 0;
    std::memset(packet, 0, sizeof packet);
    initialize_txid();
    fy326_init();
    CLOCK_StartTimer(500, fy326_callback);
}
}  // namespace

constexpr ProtoDesc FY326_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = fy326_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t FY326_Cmds(ProtoCommand cmd) { return PROTO_Command(FY326_Desc, cmd); }
