// The SymaX quadcopters on the plain nRF24L01: the standard receivers (10-byte
// packets at 250 kbit/s on four channels derived from the address) and the
// X5C ones (16 bytes at 1 Mbit/s, fixed address and channel lists). Every
// start binds with a short series of bind packets; sticks are sign and
// magnitude bytes.
#include <array>
#include <cstring>
#include <span>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 9;
constexpr uint8_t MAX_PACKET = 16;
constexpr uint8_t FIRST_PACKET_LEN = 15;
constexpr uint16_t BIND_PACKETS = 4;
constexpr uint16_t PERIOD = 4000;
constexpr uint32_t BIND_MSEC = 17;

// Index into Model.protocol_opts; the value 1 is the "On" entry of symax_opts.
enum Option : int { OPT_X5C = 0 };
enum Phase : uint8_t { FIRST_PACKET, BIND_START, BIND, DATA };

const char* const symax_opts[] = {"SymaX5C", "Off", "On", nullptr, nullptr};

constexpr uint8_t bind_address[5] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
constexpr uint8_t x5c_address[5] = {0x6D, 0x6A, 0x73, 0x73, 0x73};
constexpr uint8_t first_packet[FIRST_PACKET_LEN] = {0xF9, 0x96, 0x82, 0x1B, 0x20, 0x08, 0x08, 0xF2,
                                                    0x7D, 0xEF, 0xFF, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t bind_chans[4] = {0x4B, 0x30, 0x40, 0x20};
constexpr uint8_t x5c_bind_chans[16] = {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36,
                                        0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18};
constexpr uint8_t x5c_chans[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                   0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
constexpr uint8_t start_chans_1[4] = {0x0A, 0x1A, 0x2A, 0x3A};
constexpr uint8_t start_chans_2[4] = {0x2A, 0x0A, 0x42, 0x22};
constexpr uint8_t start_chans_3[4] = {0x1A, 0x3A, 0x12, 0x32};
constexpr uint8_t chans_30[4] = {0x21, 0x41, 0x18, 0x38};
constexpr uint8_t chans_31[4] = {0x21, 0x41, 0x19, 0x39};

// flags bits, each from a switch channel above 0.
constexpr uint8_t FLAG_CH6 = 0x01, FLAG_CH8 = 0x02, FLAG_CH7 = 0x04, FLAG_CH9 = 0x08;

uint8_t packet[MAX_PACKET];
uint8_t packet_size;
// Bind packets still to send in the BIND phase.
uint16_t counter;
uint32_t packet_counter;
uint8_t tx_power;
uint8_t throttle, rudder, elevator, aileron;
uint8_t flags;
uint8_t rx_tx_addr[5];
uint8_t current_chan;
// Sized for the longest list, x5c_bind_chans; set_hops copies without a check, so a longer list
// needs more room here.
uint8_t chans[16];
uint8_t num_rf_channels;
uint8_t phase;

bool x5c() { return Model.protocol_opts[OPT_X5C] == 1; }

uint8_t channel_value(int ch) {
    return PROTO_SignMagnitude(PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)));
}
// A channel the model does not carry reads as 0 and so counts as off.
bool switch_on(int ch) { return PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)) > 0; }

void read_controls() {
    aileron = channel_value(0);
    elevator = channel_value(1);
    rudder = channel_value(3);
    const uint8_t t = channel_value(2);
    // Sign and magnitude turned into 0x00 (-100 %) .. 0x80 (centre) .. 0xFF.
    throttle = (t & 0x80) ? static_cast<uint8_t>(~t) : static_cast<uint8_t>(t + 0x80);
    flags = 0;
    if (switch_on(5)) flags |= FLAG_CH6;
    if (switch_on(7)) flags |= FLAG_CH8;
    if (switch_on(6)) flags |= FLAG_CH7;
    if (switch_on(8)) flags |= FLAG_CH9;
}

// Covers everything but the last byte, which takes the result, so the rest of the packet must be
// filled and packet_size set before the call. The X5C check is a sum, the standard one an XOR with
// 0x55 added.
uint8_t checksum() {
    const std::span<const uint8_t> body(packet + 1, packet_size - 2u);
    if (x5c()) return PROTO_Sum8(body, packet[0]);
    return static_cast<uint8_t>(PROTO_Xor8(body, packet[0]) + 0x55);
}

// Turns a sign and magnitude byte into a rising value from 0x20 to 0x5F: 0xFF gives 0x20, 0x80
// gives 0x3F, 0x00 gives 0x40 and 0x7F gives 0x5F.
uint8_t x5c_trim(uint8_t x) {
    return static_cast<uint8_t>(((x & 0x80) ? (0xFF - x) >> 2 : (x + 0x80) >> 2) + 0x20);
}

void build_x5c(bool bind) {
    std::memset(packet, 0, MAX_PACKET);
    if (!bind) {
        read_controls();
        packet[0] = throttle;
        packet[1] = rudder;
        // Flipping bit 7 reverses the direction of the stick. The elevator is reversed here but
        // not in its trim byte, while rudder and aileron are reversed in their trim bytes alone.
        packet[2] = elevator ^ 0x80;
        packet[3] = aileron;
        packet[4] = x5c_trim(rudder ^ 0x80);
        packet[5] = x5c_trim(elevator);
        packet[6] = x5c_trim(aileron ^ 0x80);
        packet[14] = static_cast<uint8_t>(0x04 | ((flags & FLAG_CH6) ? 0x01 : 0) |
                                          ((flags & FLAG_CH8) ? 0x10 : 0) | ((flags & FLAG_CH7) ? 0x08 : 0));
    } else {
        // A bind packet carries fixed values in its last two bytes, with no checksum.
        packet[14] = 0xC0;
        packet[15] = 0x17;
    }
    packet[7] = 0xAE;
    packet[8] = 0xA9;
    // Comes last because the sum includes bytes 7, 8 and 14.
    if (!bind) packet[15] = checksum();
}

void build_standard(bool bind) {
    if (bind) {
        // The address goes out in reverse order, so the fixed last byte 0xA2 comes first.
        for (int i = 0; i < 5; i++) packet[i] = rx_tx_addr[4 - i];
        packet[5] = packet[6] = packet[7] = 0xAA;
    } else {
        read_controls();
        packet[0] = throttle;
        packet[1] = elevator;
        packet[2] = rudder;
        packet[3] = aileron;
        packet[4] = static_cast<uint8_t>(((flags & FLAG_CH8) ? 0x80 : 0) | ((flags & FLAG_CH7) ? 0x40 : 0));
        // Shifting by 2 keeps the sign and the upper magnitude bits in the low six bits, which
        // leaves bits 6 and 7 free for flags. An elevator of 0xFF gives 0x3F, then 0xFF with 0xC0
        // added.
        packet[5] = static_cast<uint8_t>((elevator >> 2) | 0xC0);
        packet[6] = static_cast<uint8_t>((rudder >> 2) | ((flags & FLAG_CH6) ? 0x40 : 0));
        packet[7] = static_cast<uint8_t>((aileron >> 2) | ((flags & FLAG_CH9) ? 0x80 : 0));
    }
    packet[8] = 0;
    packet[9] = checksum();
}

// Does not wait for the previous packet: the flush drops one that is still in the FIFO. The
// channel moves on after every second packet, and an empty hop list leaves it alone, which avoids
// a division by 0.
void send_packet(bool bind) {
    if (x5c())
        build_x5c(bind);
    else
        build_standard(bind);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    // Keeps the chip powered up as a transmitter with a 2-byte CRC, and masks the "sent"
    // interrupt.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x2E);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, chans[current_chan]);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, packet_size);
    // Each channel carries two packets.
    if ((packet_counter++ & 1) && num_rf_channels)
        current_chan = static_cast<uint8_t>((current_chan + 1) % num_rf_channels);
    // Checked after the payload is written, so that the register is touched just when the model's
    // power has changed.
    if (tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
}

void init_address() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    // The last byte is fixed; the other four are drawn from the identifier state, and the first of
    // them later decides the flying channels.
    rx_tx_addr[4] = 0xA2;
    PROTO_IdBytesDrawn(&s, std::span<uint8_t>(rx_tx_addr, 4));
}

// Also clears the packet count, so a new list starts on its first channel with a full pair of
// packets.
void set_hops(std::span<const uint8_t> list) {
    std::memcpy(chans, list.data(), list.size());
    num_rf_channels = static_cast<uint8_t>(list.size());
    current_chan = 0;
    packet_counter = 0;
}

// The standard receivers' four flying channels, from the first address byte.
void set_channels() {
    const uint8_t b = rx_tx_addr[0];
    // The low five bits choose one of four ranges; the top three have no effect on the channels.
    const uint8_t a = b & 0x1F;
    uint8_t ch[4];
    // For example, 5 gives 0x0F, 0x1F, 0x2F, 0x3F, and 17 gives 0x2B, 0x0B, 0x43, 0x23. A value of
    // 6 is treated as 7, so both give the same channels.
    for (int i = 0; i < 4; i++) {
        if (a <= 15)
            ch[i] = static_cast<uint8_t>((a == 6 ? 7 : a) + start_chans_1[i]);
        else if (a <= 23)
            ch[i] = static_cast<uint8_t>(start_chans_2[i] + (b & 7));
        else if (a <= 29)
            ch[i] = static_cast<uint8_t>((b & 7) + start_chans_3[i]);
        else
            ch[i] = (a == 30 ? chans_30 : chans_31)[i];
    }
    // For 22 the first two channels move from 0x30 and 0x10 to 0x31 and 0x11.
    if (a == 22) {
        ch[0]++;
        ch[1]++;
    }
    set_hops(ch);
}

void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    // 0x03 selects 5-byte addresses.
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0xFF);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08);
    // packet_size, set here, decides both the payload length and the place of the checksum, so it
    // has to agree with the builder that send_packet picks.
    if (x5c()) {
        NRF24L01_SetBitrate(NRF24L01_BR_1M);
        packet_size = 16;
    } else {
        NRF24L01_SetBitrate(NRF24L01_BR_250K);
        packet_size = 10;
    }
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_08_OBSERVE_TX, 0x00);
    NRF24L01_WriteReg(NRF24L01_09_CD, 0x00);
    for (uint8_t i = 0; i < 4; i++)
        NRF24L01_WriteReg(static_cast<uint8_t>(NRF24L01_0C_RX_ADDR_P2 + i), static_cast<uint8_t>(0xC3 + i));
    for (uint8_t reg = NRF24L01_11_RX_PW_P0; reg <= NRF24L01_16_RX_PW_P5; reg++) NRF24L01_WriteReg(reg, 10);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
    // The X5C address stays for good; the standard receivers' bind address is replaced by
    // rx_tx_addr when binding ends.
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, x5c() ? x5c_address : bind_address, 5);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_FlushTx();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x0E);
    NRF24L01_ReadReg(NRF24L01_00_CONFIG);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    // Sets the power-up bit, with CRC and transmit mode as in the line before.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

// Runs one phase per call and returns the time to the next call. After the first packet,
// BIND_START sends one bind packet and BIND four more, two on each channel, so the five use the
// first three entries of the bind list. The call after that sends nothing and switches to the
// flying settings; DATA then repeats every 4000 us.
uint16_t symax_callback() {
    switch (phase) {
        case FIRST_PACKET:
            NRF24L01_FlushTx();
            NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08);
            NRF24L01_WritePayload(first_packet, FIRST_PACKET_LEN);
            if (x5c()) {
                set_hops(x5c_bind_chans);
            } else {
                init_address();
                set_hops(bind_chans);
            }
            phase = BIND_START;
            // The first packet goes out on its own channel, and the bind series starts almost at
            // once.
            return 1;
        case BIND_START:
            counter = BIND_PACKETS;
            phase = BIND;
            send_packet(true);
            break;
        case BIND:
            if (counter) {
                send_packet(true);
                counter--;
                break;
            }
            // The address and hop list change together, once no bind packet remains to be sent;
            // DATA packets depend on both.
            if (x5c()) {
                set_hops(x5c_chans);
            } else {
                set_channels();
                NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_tx_addr, 5);
            }
            phase = DATA;
            // Ends the bind state that initialize announced.
            PROTOCOL_SetBindState(0);
            break;
        default: send_packet(false); break;
    }
    return PERIOD;
}

void initialize(bool) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    packet_counter = 0;
    flags = 0;
    // Runs before the timer starts, because the callback needs packet_size and a configured chip.
    chip_setup();
    phase = FIRST_PACKET;
    PROTOCOL_SetBindState(BIND_MSEC);
    CLOCK_StartTimer(500, symax_callback);
}
}  // namespace

constexpr ProtoDesc SYMAX_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 6,
    .options = symax_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t SYMAX_Cmds(ProtoCommand cmd) { return PROTO_Command(SYMAX_Desc, cmd); }
