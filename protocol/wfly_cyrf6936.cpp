// WFLY receivers on the CYRF6936: binding by an echo handshake (the receiver
// answers the bind packet, the transmitter sends the answer back until the
// receiver says it is done), then up to 9 channels of 10 bits packed into a
// bit stream, hopping over four channels with a hop announcement every
// fourth packet.
#include <cstring>
#include <span>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 9;
constexpr int MIN_CHANNELS = 4;
constexpr uint16_t BIND_PACKETS = 1500;
constexpr uint32_t BIND_MSEC = 1500000;
constexpr uint8_t BIND_CHANNEL = 9;
constexpr uint8_t CYRF_RX_ABORT = 0x29;
constexpr uint16_t TUNE_CENTRE = 0x555;
constexpr uint8_t PACKET_SIZE = 20;
constexpr uint8_t ANSWER_SIZE = 16;

enum WflyOption : int { OPT_FREQ_FINE = 0 };

const char* const wfly_opts[] = {"Freq-Fine", "-300", "300", "655361", nullptr, nullptr};

constexpr uint8_t WFLY_sop_bind[8] = {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46};
constexpr uint8_t WFLY_sop_data[8] = {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A};
// A template: initialize() overwrites bytes 5 to 7 with the identifier and the fourth hop channel,
// then byte 15 with the new checksum.
constexpr uint8_t WFLY_bind_packet[16] = {0x1C, 0xA7, 0x60, 0x04, 0x04, 0xBF, 0x13, 0x15,
                                          0xC5, 0x40, 0x8A, 0x37, 0xE0, 0xE8, 0x03, 0xA3};
// The order matters: data_config() writes only the first DATA_INIT_VALS rows and so leaves out the
// last three, the receive override and the CRC seed. A row added in front of them needs that count
// raised.
constexpr uint8_t WFLY_init_vals[14][2] = {
    {CYRF_MODE_OVERRIDE, 0x19}, {CYRF_AUTO_CAL_TIME, 0x3C}, {CYRF_AUTO_CAL_OFFSET, 0x14},
    {CYRF_TX_OFFSET_LSB, 0x55}, {CYRF_TX_OFFSET_MSB, 0x05}, {CYRF_RX_CFG, 0x4A},
    {CYRF_FRAMING_CFG, 0xE8},   {CYRF_TX_CFG, 0x0F},        {CYRF_XTAL_CTRL, 0xC4},
    {CYRF_IO_CFG, 0x04},        {CYRF_XACT_CFG, 0x21},      {CYRF_RX_OVERRIDE, 0x00},
    {CYRF_CRC_SEED_LSB, 0x00},  {CYRF_CRC_SEED_MSB, 0x00},
};
constexpr size_t DATA_INIT_VALS = 11;  // the CRC seed is the identifier's in data mode

// Delay after a data packet, by packet_count mod 4.
constexpr uint16_t data_delay[4] = {1393, 1330, 1555, 1093};

enum Phase : uint8_t { BIND_SEND, BIND_LISTEN, BIND_ANSWER, DATA_SETUP, DATA };

// The outgoing packet. It stays untouched between bind sends, because valid_answer() compares the
// receiver's answer with it.
uint8_t packet[PACKET_SIZE];
uint8_t pkt[ANSWER_SIZE];
uint8_t rx_tx_addr[4];
uint8_t hopping_frequency[4];
// The fourth hop channel. The receiver learns it from the bind packet and the other three from the
// hop announcements.
uint8_t rf_ch_num;
uint32_t bind_counter;
uint32_t packet_count;
uint8_t phase;
uint8_t tx_power;
int16_t fine;
uint8_t retry;

void tune_cyrf() {
    // A setting of -300 gives 1365 - 300 = 1065 = 0x429: 0x29 in the low register, 0x04 in the
    // high one.
    const uint16_t v = static_cast<uint16_t>(fine + TUNE_CENTRE);
    CYRF_WriteRegister(CYRF_TX_OFFSET_LSB, static_cast<uint8_t>(v));
    CYRF_WriteRegister(CYRF_TX_OFFSET_MSB, static_cast<uint8_t>(v >> 8));
}

void bind_config() {
    CYRF_WriteRegisterList(WFLY_init_vals);
    CYRF_ConfigSOPCode(WFLY_sop_bind);
    CYRF_ConfigRFChannel(BIND_CHANNEL);
    tune_cyrf();
    CYRF_SetTxRxMode(MODE_TX);
}

void data_config() {
    CYRF_WriteRegisterList(std::span(WFLY_init_vals).first(DATA_INIT_VALS));
    // Seeds the CRC with the two identifier bytes that the bind packet carries at 5 and 6, so a
    // bound receiver can know them.
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(rx_tx_addr[3] << 8 | rx_tx_addr[2]));
    CYRF_ConfigSOPCode(WFLY_sop_data);
    tx_power = static_cast<uint8_t>(Model.tx_power);
    CYRF_SetPower(tx_power);
    tune_cyrf();
    CYRF_SetTxRxMode(MODE_TX);
}

// Bounded: a transmitter that never finishes does not hold the protocol.
void wait_for_transmitter() {
    // Bit 7 of TX_CTRL stays set while a packet is going out. After 50 reads the caller goes on
    // regardless.
    for (int i = 0; i < 50; i++)
        if (!(CYRF_ReadRegister(CYRF_TX_CTRL) & 0x80)) break;
}

// Channel value as the receivers take it, limited to the 10-bit field: below
// about -143 % the unlimited value would wrap to near full positive.
uint16_t channel_value(int ch) {
    // Centre gives 499, +100 % gives 499 + 348 = 847 and -100 % gives 151.
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(Channels[ch], 499, 348, 0, 1023));
}

// Puts `bits` bits of v, least significant first, at bit offset `at`.
void put_bits(uint32_t at, uint16_t v, int bits) {
    // Only sets bits, never clears them, so the packet must be zeroed beforehand. At offset 30 the
    // two lowest bits land in bits 6-7 of byte 3 and the other eight fill byte 4.
    for (int b = 0; b < bits; b++, at++)
        if (v & (1u << b)) packet[at / 8] = static_cast<uint8_t>(packet[at / 8] | (1u << (at % 8)));
}

// Answers the length before the checksum.
uint8_t build_data() {
    // Counted before use: the same value then picks the packet type here, the channel in
    // send_data() and the delay in wfly_cb().
    packet_count++;
    std::memset(packet, 0, sizeof packet);
    packet[0] = rx_tx_addr[2];
    packet[1] = rx_tx_addr[3];
    uint8_t len;
    // Counts 3, 7, 11 and so on are sent on hopping_frequency[3], the one channel the receiver
    // already has from binding. The announcement can therefore be heard before the other three
    // channels are known.
    if (packet_count % 4 == 3) {
        const uint8_t hop[8] = {0x70,
                                0x04,
                                0x00,
                                0x04,
                                hopping_frequency[0],
                                hopping_frequency[0],
                                hopping_frequency[1],
                                hopping_frequency[2]};
        std::memcpy(&packet[2], hop, sizeof hop);
        len = 10;
    } else {
        // At most 9 channels: 30 + 10 * 9 bits fill 15 bytes, the checksum
        // the 16th; more would run past the packet.
        int n = PROTO_NumChannels(MAX_CHANNELS);
        if (n < MIN_CHANNELS) n = MIN_CHANNELS;
        // Four channels are coded as 1, nine as 6. Byte 3 holds a six-bit count that rises once
        // every four packets; its top two bits belong to the first channel.
        packet[2] = static_cast<uint8_t>(n - 3);
        packet[3] = static_cast<uint8_t>((packet_count >> 2) & 0x3F);
        constexpr uint32_t FIRST_BIT = 3 * 8 + 6;
        for (int i = 0; i < n; i++)
            put_bits(FIRST_BIT + 10u * static_cast<uint32_t>(i), channel_value(i), 10);
        // 4 plus 1, 2, 1, 1 bytes per group of four channels.
        len = static_cast<uint8_t>((FIRST_BIT + 10u * static_cast<uint32_t>(n) + 7) / 8);
    }
    // Goes right behind the contents: four channels take (30 + 40 + 7) / 8 = 9 bytes, so the sum
    // is byte 9 and ten bytes are sent.
    packet[len] = PROTO_Sum8(std::span<const uint8_t>(packet, len));
    return len;
}

void send_data() {
    const uint8_t len = build_data();
    CYRF_FollowPower(tx_power);
    // Picks up a change of the Freq-Fine option while data is running, without a restart.
    if (fine != Model.protocol_opts[OPT_FREQ_FINE]) {
        fine = Model.protocol_opts[OPT_FREQ_FINE];
        tune_cyrf();
    }
    // Must follow build_data(), which moves packet_count on to this packet.
    CYRF_ConfigRFChannel(hopping_frequency[packet_count % 4]);
    CYRF_WriteDataPacketLen(packet, static_cast<uint8_t>(len + 1));
}

// A receiver's answer: its checksum holds and it echoes most of our packet.
bool valid_answer() {
    if (pkt[15] != PROTO_Sum8(std::span<const uint8_t>(pkt, 15))) return false;
    int same = 0;
    for (int i = 0; i < 15; i++) same += pkt[i] == packet[i];
    return same > 9;
}

uint16_t bind_answer() {
    uint8_t s = CYRF_ReadRegister(CYRF_RX_IRQ_STATUS);
    // The complete bit (0x02) can show before the error bit (0x01), so a status with only the
    // first is read once more and the two are combined.
    if ((s & 0x03) == 0x02) s = static_cast<uint8_t>(s | CYRF_ReadRegister(CYRF_RX_IRQ_STATUS));
    CYRF_WriteRegister(CYRF_RX_IRQ_STATUS, 0x80);
    // Takes a packet only when it is complete, has neither error bit set and is exactly 16 bytes
    // long, the size of pkt.
    if ((s & 0x07) == 0x02 && CYRF_ReadRegister(CYRF_RX_COUNT) == ANSWER_SIZE) {
        CYRF_ReadPacket(pkt, ANSWER_SIZE);
        if (valid_answer()) {
            // A 100 in byte 2 is how the receiver says it is done; other valid answers are sent
            // back to it.
            if (pkt[2] == 100) {
                PROTOCOL_SetBindState(0);
                phase = DATA_SETUP;
                return 10000;
            }
            std::memcpy(packet, pkt, ANSWER_SIZE);  // echoed back in the next bind packet
        }
        // An answer that fails the check also leads here, with packet unchanged, so the same bind
        // packet is sent again.
        phase = BIND_SEND;
        return 200;
    }
    // With retry at 10, nine empty polls wait 700 each; the tenth gives up and sends again. An
    // error or overrun bit ends the wait at once.
    if ((s & 0x85) == 0 && --retry > 0) return 700;
    // Ends the pending receive: the abort stays enabled while the end state is forced and is
    // switched off afterwards, ready for the next listen.
    CYRF_WriteRegister(CYRF_RX_ABORT, 0x20);
    CYRF_WriteRegister(CYRF_XACT_CFG, 0x21);
    CYRF_WriteRegister(CYRF_RX_ABORT, 0x00);
    phase = BIND_SEND;
    return 700;
}

uint16_t wfly_cb() {
    switch (phase) {
        case BIND_SEND:
            CYRF_SetTxRxMode(MODE_TX);
            CYRF_WriteDataPacketLen(packet, 16);
            phase = BIND_LISTEN;
            // Counts sends, not answers. When all BIND_PACKETS are used up, binding ends and data
            // starts even if no receiver has finished the handshake.
            if (--bind_counter == 0) {
                PROTOCOL_SetBindState(0);
                phase = DATA_SETUP;
            }
            return 2500;
        case BIND_LISTEN:
            wait_for_transmitter();
            CYRF_SetTxRxMode(MODE_RX);
            CYRF_WriteRegister(CYRF_RX_CTRL, 0x83);
            retry = 10;
            phase = BIND_ANSWER;
            return 700;
        case BIND_ANSWER: return bind_answer();
        case DATA_SETUP:
            data_config();
            // Reset before falling through, so the first data packet goes out in this same call
            // with count 1.
            packet_count = 0;
            phase = DATA;
            [[fallthrough]];
        default:
            wait_for_transmitter();
            send_data();
            // send_data() has already moved the count, so the delay is the one belonging to the
            // packet just sent. A round of four adds up to 5371.
            return data_delay[packet_count % 4];
    }
}

void initialize(bool bind) {
    // Keeps a running wfly_cb from seeing half-changed channels, phase or packet.
    CLOCK_StopTimer();
    const uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_SERIAL | TXID_FIXED_ID, 4);
    rx_tx_addr[0] = 0;
    rx_tx_addr[1] = static_cast<uint8_t>(s >> 8);
    rx_tx_addr[2] = static_cast<uint8_t>(s >> 16);
    rx_tx_addr[3] = static_cast<uint8_t>(s >> 24);
    // Gives 10 to 23 with multiples of 3 moved up by one, so 12 becomes 13. Adding 30 or 45 keeps
    // the remainder, so none of these three channels is a multiple of 3, while rf_ch_num is 12,
    // 15, 18 or 21: the four can never coincide.
    uint8_t c = static_cast<uint8_t>(rand32() % 14 + 10);
    if (c % 3 == 0) c++;
    rf_ch_num = static_cast<uint8_t>((rx_tx_addr[1] & 3) * 3 + 12);
    hopping_frequency[0] = c;
    hopping_frequency[1] = static_cast<uint8_t>(c + 30);
    hopping_frequency[2] = static_cast<uint8_t>(c + 45);
    hopping_frequency[3] = rf_ch_num;
    CYRF_Reset();
    fine = Model.protocol_opts[OPT_FREQ_FINE];
    if (bind) {
        bind_counter = BIND_PACKETS;
        bind_config();
        std::memset(packet, 0, sizeof packet);
        std::memcpy(packet, WFLY_bind_packet, sizeof WFLY_bind_packet);
        packet[5] = rx_tx_addr[2];
        packet[6] = rx_tx_addr[3];
        packet[7] = rf_ch_num;
        // Summed only after the identifier and channel bytes are in place, since it covers bytes 0
        // to 14.
        packet[15] = PROTO_Sum8(std::span<const uint8_t>(packet, 15));
        PROTOCOL_SetBindState(BIND_MSEC);
        phase = BIND_SEND;
    } else {
        phase = DATA_SETUP;
    }
    CLOCK_StartTimer(50000, wfly_cb);
}
}  // namespace

// With both bind rules set to Never, binding is left to a request; other starts go straight to
// DATA_SETUP.
constexpr ProtoDesc WFLY_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = wfly_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cyrf6936,
    .start = initialize,
};

intptr_t WFLY_Cmds(ProtoCommand cmd) { return PROTO_Command(WFLY_Desc, cmd); }
