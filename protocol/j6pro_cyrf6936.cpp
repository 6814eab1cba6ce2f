// J6Pro receivers on the CYRF6936: binding by a request/answer handshake on
// fixed channels, then 8 channels of 10 bits on three scanned channels (the
// first repeated) in a 24.55 ms frame. SOP code and CRC seed follow from the
// manufacturer id.
#include <cstring>

#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "protocol/channel_scale.h"
#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"

namespace {
constexpr uint8_t CYRF_RX_LENGTH = 0x0A;
constexpr uint8_t PACKET_SLOTS = 12;  // channel bytes in a packet
constexpr uint8_t BIND_LEN = 9;
constexpr uint8_t ANSWER_LEN = 15;
constexpr uint8_t REQUEST_CHANNEL = 0x52, ANSWER_CHANNEL = 0x53, CONFIRM_CHANNEL = 0x54;

constexpr uint8_t bind_sop_code[8] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49};
constexpr uint8_t data_code[16] = {0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3,
                                   0x01, 0x2B, 0xF1, 0xDB, 0x01, 0x32, 0xBE, 0x6F};
constexpr uint8_t sopcodes[19][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
    {0x82, 0xC7, 0x90, 0x36, 0x21, 0x03, 0xFF, 0x17}, {0xE2, 0xF8, 0xCC, 0x91, 0x3C, 0x37, 0xCC, 0x91},
    {0xAD, 0x39, 0xA2, 0x0F, 0x9B, 0xC5, 0xA1, 0x0F}, {0xD2, 0x8F, 0xB1, 0x2A, 0xEF, 0x64, 0xB0, 0x2A},
    {0xDD, 0x26, 0x7C, 0x50, 0x66, 0xCD, 0x7C, 0x50}, {0xAD, 0x16, 0xF6, 0x44, 0x5C, 0xE1, 0xF6, 0x44},
    {0xB6, 0x31, 0xAE, 0x46, 0x5A, 0xCC, 0xAE, 0x46}, {0x9E, 0x82, 0xDC, 0x3C, 0xA1, 0x78, 0xDC, 0x3C},
    {0x6F, 0x65, 0x18, 0x74, 0xB9, 0x8E, 0x19, 0x74},
};

// The numbers matter: the callback steps with state++, so DATA_SETUP must directly follow
// BIND_CONFIRM_LAST, and state - DATA_FIRST is the index into radio_ch.
enum State : uint32_t {
    BIND_SETUP = 0,
    BIND_REQUEST = 1,
    BIND_LISTEN = 2,
    BIND_ANSWER = 3,
    BIND_CONFIRM_FIRST = 4,
    BIND_CONFIRM_LAST = 9,
    DATA_SETUP = 10,
    DATA_FIRST = 11,
    DATA_LAST = 14,
};

// Shared by both directions: requests, received answers, confirmations and channel data all use
// this buffer, so its contents depend on the state.
uint8_t packet[16];
uint32_t state;
uint8_t radio_ch[4];
uint8_t num_channels;
uint8_t cyrfmfg_id[6];

void cyrf_init() {
    static constexpr uint8_t regs[][2] = {
        {CYRF_CLK_EN, 0x02},        {CYRF_AUTO_CAL_TIME, 0x3C}, {CYRF_AUTO_CAL_OFFSET, 0x14},
        {CYRF_TX_OFFSET_MSB, 0x05}, {CYRF_TX_OFFSET_LSB, 0x55}, {CYRF_RX_CFG, 0x4A},
        {CYRF_TX_CFG, 0x2F},        {CYRF_DATA64_THOLD, 0x0E},  {CYRF_FRAMING_CFG, 0xEE},
        {CYRF_TX_OVERRIDE, 0x00},   {CYRF_RX_OVERRIDE, 0x00},
    };
    CYRF_WriteRegisterList(regs);
    CYRF_ConfigDataCode(data_code, sizeof data_code);
    CYRF_WritePreamble(0x333302);
    CYRF_GetMfgData(cyrfmfg_id);
    // A nonzero fixed id is mixed into the first four id bytes, lowest byte first: 0x12345678 XORs
    // byte 0 with 0x78 and byte 3 with 0x12. Bytes 4 and 5 stay as read.
    const uint32_t f = static_cast<uint32_t>(Model.fixed_id);
    if (f)
        for (int i = 0; i < 4; i++) cyrfmfg_id[i] ^= static_cast<uint8_t>(f >> (8 * i));
}

void build_bind_packet() {
    packet[0] = 0x01;
    packet[1] = 0x01;
    packet[2] = 0x56;
    std::memcpy(&packet[3], cyrfmfg_id, 6);
}

void set_data_code() {
    const uint8_t* m = cyrfmfg_id;
    CYRF_FindBestChannels(radio_ch, 3, 5, 8, 77);
    radio_ch[3] = radio_ch[0];
    // The sum wraps to 8 bits before the modulo: a sum of 340 becomes 84 and selects row 8, where
    // 340 % 19 would give 17.
    const uint8_t row = static_cast<uint8_t>(m[0] + m[1] + m[2] + m[3] - m[5]) % 19;
    CYRF_ConfigSOPCode(sopcodes[row]);
    // Both halves wrap to 8 bits on their own; with m[1..5] = 0x50, 0x10, 0x20, 0x40, 0x05, hi is
    // 0xF5, lo is 0x15 and the seed is 0xF515.
    const uint8_t hi = static_cast<uint8_t>(m[2] + m[3] - m[4] + m[5]);
    const uint8_t lo = static_cast<uint8_t>(m[1] - m[4] + m[5]);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(hi << 8 | lo));
}

// Slots 9-12 are always sent as 0xFF: the receivers carry eight channels.
void build_data_packet() {
    packet[0] = 0xAA;
    uint32_t upperbits = 0;
    for (int i = 0; i < PACKET_SLOTS; i++) {
        if (i < num_channels) {
            const int32_t v = PROTO_ScaleChannelClamped(Channels[i], 512, 512, 0, 1023);
            packet[i + 1] = static_cast<uint8_t>(v);
            // Bits 8 and 9 of channel i go to the bit pair at 2 * i: v = 700 (0x2BC) for i = 2
            // puts 0xBC in packet[3] and 0x20 in packet[13]. A value above 1023 would spill into
            // the next pair.
            upperbits |= static_cast<uint32_t>(v >> 8) << (2 * i);
        } else {
            packet[i + 1] = 0xFF;
        }
    }
    packet[13] = static_cast<uint8_t>(upperbits);
    packet[14] = static_cast<uint8_t>(upperbits >> 8);
    packet[15] = static_cast<uint8_t>(upperbits >> 16);
}

// A receiver's answer: the right type and length, carrying our id.
bool answer_received() {
    // All three status bits must be set and both length registers must read 15 before the buffer
    // is touched. After that the buffer holds received data even if the type or id test fails.
    if ((CYRF_ReadRegister(CYRF_RX_IRQ_STATUS) & 0x1A) != 0x1A) return false;
    if (CYRF_ReadRegister(CYRF_RX_LENGTH) != ANSWER_LEN) return false;
    if (CYRF_ReadRegister(CYRF_RX_COUNT) != ANSWER_LEN) return false;
    CYRF_ReadDataPacketLen(packet, ANSWER_LEN);
    return packet[0] == 0x03 && std::memcmp(&packet[3], cyrfmfg_id, 6) == 0;
}

// Runs one step per timer call and returns the delay in microseconds to the next; continue enters
// the new state within the same call. An unanswered request is repeated without limit, about every
// 33.5 ms.
uint16_t j6pro_cb() {
    for (;;) {
        switch (state) {
            case BIND_SETUP:
                CYRF_SetPower(7);
                CYRF_ConfigSOPCode(bind_sop_code);
                CYRF_ConfigCRCSeed(0x0000);
                build_bind_packet();
                state = BIND_REQUEST;
                continue;
            case BIND_REQUEST:
                CYRF_ConfigRFChannel(REQUEST_CHANNEL);
                CYRF_SetTxRxMode(MODE_TX);
                CYRF_WriteDataPacketLen(packet, BIND_LEN);
                state = BIND_LISTEN;
                return 3000;
            case BIND_LISTEN:
                // The request has to be off the air before the channel and direction change,
                // otherwise retuning would cut it short.
                CYRF_WaitTxIrq(0x06, 21);
                CYRF_ConfigRFChannel(ANSWER_CHANNEL);
                CYRF_SetTxRxMode(MODE_RX);
                CYRF_WriteRegister(CYRF_RX_CTRL, 0x80);
                state = BIND_ANSWER;
                return 30000;
            case BIND_ANSWER:
                if (!answer_received()) {
                    build_bind_packet();  // a rejected answer may have overwritten it
                    state = BIND_REQUEST;
                    return 500;
                }
                // Only the type byte changes: the other 14 bytes of the receiver's answer are sent
                // back as they arrived.
                packet[0] = 0x05;
                CYRF_ConfigRFChannel(CONFIRM_CHANNEL);
                CYRF_SetTxRxMode(MODE_TX);
                state = BIND_CONFIRM_FIRST;
                return 2000;
            case DATA_SETUP:
                PROTOCOL_SetBindState(0);
                set_data_code();
                state = DATA_FIRST;
                continue;
            default:
                // States 4 to 9 send the same confirmation six times, 4.6 ms apart; the increment
                // from 9 lands on DATA_SETUP.
                if (state >= BIND_CONFIRM_FIRST && state <= BIND_CONFIRM_LAST) {
                    CYRF_WriteDataPacketLen(packet, ANSWER_LEN);
                    state++;
                    return 4600;
                }
                // Built once a frame, so the four sends carry identical channel values; three gaps
                // of 3550 and one of 13900 make the 24550 us frame. Setting the power here also
                // replaces the level 7 used for binding.
                if (state == DATA_FIRST) {
                    CYRF_SetPower(static_cast<uint8_t>(Model.tx_power));
                    build_data_packet();
                }
                CYRF_ConfigRFChannel(radio_ch[state - DATA_FIRST]);
                CYRF_SetTxRxMode(MODE_TX);
                CYRF_WriteDataPacket(packet);
                if (state == DATA_LAST) {
                    state = DATA_FIRST;
                    return 13900;
                }
                state++;
                return 3550;
        }
    }
}

void initialize(bool bind) {
    // The timer stops before the chip and the shared state are touched and starts last, so the
    // callback cannot run on a half-finished set-up.
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    num_channels = 8;
    if (bind) {
        state = BIND_SETUP;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        state = DATA_SETUP;
    }
    CLOCK_StartTimer(2400, j6pro_cb);
}
}  // namespace

constexpr ProtoDesc J6PRO_Desc = {
    .max_channels = 12,
    .default_channels = 6,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .id = ProtoIdKind::None,
    .chip = ProtoChip::Cyrf6936,
    .start = initialize,
};

intptr_t J6PRO_Cmds(ProtoCommand cmd) { return PROTO_Command(J6PRO_Desc, cmd); }
