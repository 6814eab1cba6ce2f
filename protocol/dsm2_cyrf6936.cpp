/*
 * Sends DSM2 and DSMX frames on a CYRF6936 and passes received telemetry to DSM_ParseTelemetry.
 * initialize derives the hop list, CRC seed and code columns, then starts a timer whose callback
 * dsm2_cb performs one step per call and returns the delay to the next. Each half frame is built
 * once and sent twice, on two successive hops, and set_sop_data_crc moves to the next hop each
 * time. The packet buffer is shared by sending and receiving, so a receive window may open only
 * after the second copy is out. Model.protocol decides between the two variants throughout.
 */
#include "protocol/dsm2_cyrf6936.h"

#include <array>
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"

namespace {
constexpr int MAX_CHANNELS = 12;
constexpr int MIN_CHANNELS = 6;
constexpr int DEFAULT_CHANNELS = 7;
constexpr int DSMX_HOPS = 23;
constexpr int DSM2_HOPS = 2;
constexpr int DSM2_SCAN = 10;
constexpr uint8_t BIND_CHANNEL = 13;
constexpr uint32_t BIND_MSEC = 2000;
constexpr uint8_t UNUSED = 0xFF;

// Positions in Model.protocol_opts, in the order of the lists in dsm_opts. Choice 1 is the "on"
// choice of each.
enum Option : int { OPT_TELEMETRY = 0, OPT_ORANGERX = 1, OPT_HIGHSPEED = 2, OPT_FLOG_FILTER = 3 };

const char* const dsm_opts[] = {
    "Telemetry", "Off", "On",    nullptr,        "OrangeRx", "No", "Yes",   nullptr, "HighSpeed",
    "Off",       "On",  nullptr, "F.Log filter", "Off",      "On", nullptr, nullptr,
};

using Code = std::array<uint8_t, 8>;
// The row follows from the hop channel. The start code uses columns 0 to 7 (sop_col) and the data
// code columns 1 to 8 (data_col + 1); binding takes its data code from row 0, column 8.
constexpr Code pncodes[5][9] = {
    {{{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}},
     {{0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6}},
     {{0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9}},
     {{0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4}},
     {{0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0}},
     {{0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8}},
     {{0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D}},
     {{0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1}},
     {{0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}}},
    {{{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3}},
     {{0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9}},
     {{0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82}},
     {{0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB}},
     {{0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7}},
     {{0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95}},
     {{0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4}},
     {{0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF}},
     {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}}},
    {{{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
     {{0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA}},
     {{0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE}},
     {{0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD}},
     {{0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD}},
     {{0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9}},
     {{0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3}},
     {{0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0}},
     {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}}},
    {{{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
     {{0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7}},
     {{0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1}},
     {{0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4}},
     {{0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6}},
     {{0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80}},
     {{0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88}},
     {{0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88}},
     {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}}},
    {{{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
     {{0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C}},
     {{0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA}},
     {{0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC}},
     {{0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84}},
     {{0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7}},
     {{0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0}},
     {{0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1}},
     {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}}},
};
// OrangeRx receivers take row 3's last data code shifted by one byte.
constexpr Code orange_data_code = {{0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40}};

// Channel index per slot: slots 0-6 frame A, 7-13 frame B.
constexpr uint8_t ch_map7[7] = {1, 5, 2, 3, 0, 4, 6};
// Two slots are left empty and filled with 0xFFFF by channel_word.
constexpr uint8_t ch_map12[14] = {1, 5, 2, 4, 6, 10, UNUSED, 0, 7, 3, 8, 9, 11, UNUSED};
// Channels 1, 5, 2 and 3 appear in both halves and so are refreshed twice per frame, which leaves
// room for ten distinct channels.
constexpr uint8_t ch_map14[14] = {1, 5, 2, 3, 4, 6, 8, 1, 5, 2, 3, 0, 7, 9};

constexpr uint8_t init_vals[][2] = {
    {CYRF_TX_CFG, 0x3F},          {CYRF_RX_CFG, 0x4A},        {CYRF_DATA64_THOLD, 0x0A},
    {CYRF_TX_OFFSET_LSB, 0x55},   {CYRF_TX_OFFSET_MSB, 0x05}, {CYRF_AUTO_CAL_TIME, 0x3C},
    {CYRF_AUTO_CAL_OFFSET, 0x14}, {CYRF_TX_LENGTH, 0x10},     {CYRF_CLK_EN, 0x02},
};
constexpr uint32_t PREAMBLE = 0x333304;
constexpr uint8_t bind_vals[][2] = {
    {CYRF_TX_CFG, 0x3F},      {CYRF_FRAMING_CFG, 0x4A},    {CYRF_RX_OVERRIDE, 0x14},
    {CYRF_TX_OVERRIDE, 0x04}, {0x14 /* EOP_CTRL */, 0x02},
};
// Replaces the framing and override values of bind_vals before data is sent.
constexpr uint8_t transfer_vals[][2] = {
    {CYRF_TX_CFG, 0x2F},
    {CYRF_FRAMING_CFG, 0xEA},
    {CYRF_RX_OVERRIDE, 0x00},
    {CYRF_TX_OVERRIDE, 0x00},
};

// The transmitter identifier of this build: a constant, not the chip's.
constexpr uint8_t cyrfmfg_id[6] = {0xD4, 0x62, 0xD6, 0xAD, 0xD3, 0xFF};

uint8_t packet[DSM_PACKET_SIZE];
uint8_t channels[DSMX_HOPS];
// Index of the hop that the next call of set_sop_data_crc will tune to, not of the one in use.
uint8_t chidx;
uint16_t crc;
// Selects the plain or the inverted CRC seed for the next hop.
uint8_t crcidx;
uint8_t sop_col;
uint8_t data_col;
uint8_t model;
uint8_t num_channels;
uint16_t state;
// Stays set after the bind packet until the sticks move; meanwhile channels with failsafe enabled
// send their failsafe value.
uint8_t binding;

bool is_dsmx() { return Model.protocol == PROTOCOL_DSMX; }
bool option_on(Option o) { return Model.protocol_opts[o] == 1; }
bool telemetry_on() { return option_on(OPT_TELEMETRY); }

void cyrf_startup_config() {
    CYRF_WriteRegisterList(init_vals);
    CYRF_WritePreamble(PREAMBLE);
}

// ---- hop channels -----------------------------------------------------------
void calc_dsm2_channels() {
    uint8_t picks[DSM2_SCAN];
    CYRF_FindBestChannels(picks, DSM2_SCAN, 5, 3, 75);
    const uint32_t first = rand32() % DSM2_SCAN;
    uint32_t second;
    do {
        second = rand32() % DSM2_SCAN;
    } while (second == first);
    channels[0] = picks[first];
    channels[1] = picks[second];
}

// Derives the 23 hops from the identifier alone, so every start gives the same list in the same
// order. Candidates lie in 3 to 75 and are refused when already taken or when their band is full:
// 8 up to 27, 7 up to 51 and 8 above, which adds up to 23.
void calc_dsmx_channels() {
    const uint32_t id = ~(uint32_t{cyrfmfg_id[0]} << 24 | uint32_t{cyrfmfg_id[1]} << 16 |
                          uint32_t{cyrfmfg_id[2]} << 8 | cyrfmfg_id[3]);
    uint32_t r = id;
    int n = 0;
    while (n < DSMX_HOPS) {
        r = r * 0x0019660D + 0x3C6EF35F;
        const uint8_t c = static_cast<uint8_t>((r >> 8) % 73 + 3);
        // Keeps only channels whose lowest bit differs from that of id. The inverted identifier
        // here ends in 0x52, which is even, so all hops are odd.
        if (((c ^ id) & 1) == 0) continue;
        int low = 0, mid = 0, high = 0;
        bool taken = false;
        for (int i = 0; i < n; i++) {
            if (channels[i] == c) taken = true;
            if (channels[i] <= 27)
                low++;
            else if (channels[i] <= 51)
                mid++;
            else
                high++;
        }
        if (taken) continue;
        if ((c <= 27 && low < 8) || (c >= 28 && c <= 51 && mid < 7) || (c >= 52 && high < 8))
            channels[n++] = c;
    }
}

// Tunes, seeds and codes the chip for the next hop channel.
void set_sop_data_crc() {
    const uint8_t ch = channels[chidx];
    // Channel 3 uses row 1 in DSMX but row 3 in DSM2. Hop channels start at 3, so the subtraction
    // cannot go negative.
    const uint8_t row = is_dsmx() ? static_cast<uint8_t>((ch - 2) % 5) : static_cast<uint8_t>(ch % 5);
    CYRF_ConfigRFChannel(ch);
    // The seed alternates between 0x2B9D and 0xD462 on each hop. With two DSM2 hops each channel
    // keeps its seed; with 23 DSMX hops a channel gets the other one on the next pass.
    CYRF_ConfigCRCSeed(crcidx ? static_cast<uint16_t>(~crc) : crc);
    CYRF_ConfigSOPCode(pncodes[row][sop_col].data());
    const bool orange = row == 3 && data_col == 7 && option_on(OPT_ORANGERX);
    CYRF_ConfigDataCode(orange ? orange_data_code.data() : pncodes[row][data_col + 1].data(), 8);
    // Both indexes advance on each call, so one call is one hop; an extra or missing call would
    // shift the whole sequence.
    chidx = static_cast<uint8_t>((chidx + 1) % (is_dsmx() ? DSMX_HOPS : DSM2_HOPS));
    crcidx = !crcidx;
}

// ---- packets ------------------------------------------------------------------
void build_bind_packet() {
    packet[0] = static_cast<uint8_t>(crc >> 8);
    packet[1] = static_cast<uint8_t>(crc);
    packet[2] = static_cast<uint8_t>(~cyrfmfg_id[2]);
    packet[3] = static_cast<uint8_t>(~cyrfmfg_id[3] + model);
    memcpy(&packet[4], &packet[0], 4);
    uint16_t sum = 0x170;
    for (int i = 0; i < 8; i++) sum = static_cast<uint16_t>(sum + packet[i]);
    packet[8] = static_cast<uint8_t>(sum >> 8);
    packet[9] = static_cast<uint8_t>(sum);
    packet[10] = 0x01;
    packet[11] = num_channels;
    if (is_dsmx())
        packet[12] = (num_channels <= 7 && !telemetry_on()) ? 0xA2 : 0xB2;
    else
        packet[12] = num_channels <= 7 ? 0x01 : 0x02;
    packet[13] = 0x00;
    // Continues from the first sum and includes its two bytes, so bytes 8 and 9 must be stored
    // before this.
    for (int i = 8; i < 14; i++) sum = static_cast<uint16_t>(sum + packet[i]);
    packet[14] = static_cast<uint8_t>(sum >> 8);
    packet[15] = static_cast<uint8_t>(sum);
}

// The 7-entry map is chosen only up to seven channels, and in that case dsm2_cb never reaches
// frame B, so the offset of 7 in build_data_packet stays inside a 14-entry map.
const uint8_t* channel_map() {
    if (num_channels <= 7) return ch_map7;
    if (num_channels <= 10 && option_on(OPT_HIGHSPEED)) return ch_map14;
    return ch_map12;
}

uint16_t channel_word(uint8_t index, int bits) {
    // Up to seven channels every slot carries a value, so a six-channel model still sends channel
    // 6.
    if (index == UNUSED || (num_channels >= 8 && index >= num_channels)) return 0xFFFF;
    const int32_t max = 1 << bits;
    // With 10 bits the range is 1024 and half is 341, so 100 % reaches 512 + 341 = 853; with 11
    // bits it is 1024 + 682 = 1706.
    const int32_t half = (max * 100 / 150) / 2;
    // Failsafe is whole percent; scaled through the same formula as a channel.
    int32_t value = Channels[index];
    if (binding && (Model.limits[index].flags & CH_FAILSAFE_EN)) value = Model.limits[index].failsafe * 100;
    const int32_t v = PROTO_ScaleChannelClamped(value, max / 2, half, 0, max - 1);
    // The channel number sits above the value: channel 5 centred at 10 bits is 5 << 10 | 512 =
    // 0x1600. The highest, 11 << 11, still leaves bit 15 free for the frame B mark.
    return static_cast<uint16_t>(v | (index << bits));
}

void build_data_packet(bool frame_b) {
    // Stick movement ends binding before the channels are encoded, so this very packet already
    // carries live values.
    if (binding && PROTOCOL_SticksMoved(0)) {
        PROTOCOL_SetBindState(0);
        binding = 0;
    }
    const bool dsmx = is_dsmx();
    // DSMX sends these identifier bytes as they are (0xD6, 0xAD with model 0), DSM2 inverted
    // (0x29, 0x52).
    packet[0] = dsmx ? cyrfmfg_id[2] : static_cast<uint8_t>(~cyrfmfg_id[2]);
    packet[1] = static_cast<uint8_t>((dsmx ? cyrfmfg_id[3] : static_cast<uint8_t>(~cyrfmfg_id[3])) + model);
    const int bits = dsmx ? 11 : 10;
    const uint8_t* map = channel_map() + (frame_b ? 7 : 0);
    for (int i = 0; i < 7; i++) {
        uint16_t word = channel_word(map[i], bits);
        // The top bit of the first word tells frame B from frame A.
        if (i == 0 && frame_b) word |= 0x8000;
        packet[2 + 2 * i] = static_cast<uint8_t>(word >> 8);
        packet[3 + 2 * i] = static_cast<uint8_t>(word);
    }
}

// ---- the frame ------------------------------------------------------------------
void receive_check() {
    uint8_t reg = CYRF_ReadRegister(CYRF_RX_IRQ_STATUS);
    // A second read is merged in so that an error flag raised just after completion still rejects
    // the packet.
    if ((reg & 0x03) == 0x02) reg |= CYRF_ReadRegister(CYRF_RX_IRQ_STATUS);
    if ((reg & 0x07) != 0x02) return;
    CYRF_WriteRegister(CYRF_RX_IRQ_STATUS, 0x80);
    // The count comes from the chip; never read past the packet buffer.
    const uint8_t count = CYRF_ReadRegister(CYRF_RX_COUNT);
    const uint8_t got = CYRF_ReadPacket(packet, count);
    // Only the bytes really read are passed on; the rest of the buffer still holds the last sent
    // packet.
    DSM_ParseTelemetry(std::span<const uint8_t>(packet, got), option_on(OPT_FLOG_FILTER));
}

// The frame as named steps. A frame is A then B (B only with more than
// seven channels); each half is sent, re-sent on the next hop, and followed
// by a receive window when telemetry is on.
enum Step : uint16_t {
    BIND_SEND = 0,   // a bind packet
    BIND_CHECK = 1,  // its completion
    DATA_START = 2,  // switch to the data codes
    SEND_A = 3,      // first copy of frame A
    CHECK_A = 4,     // its completion, next hop
    RESEND_A = 5,    // second copy
    CHECK_RESEND_A = 6,
    RECEIVE_A = 7,  // telemetry window after A
    SEND_B = 8,
    CHECK_B = 9,
    RESEND_B = 10,
    CHECK_RESEND_B = 11,
    RECEIVE_B = 12,
};

// Delays after each step, as the receivers time them.
struct Delays {
    // Every path through a data frame adds up to 22000 us. Seven channels without telemetry take
    // 1550 + 2460 + 1550 + 16440; with telemetry the tail is 4840 + 11000 + 600. With two halves
    // each takes 11000, ending in 5440 or in 4840 + 600. A change to one delay needs a matching
    // change on its path.
    uint16_t bind_send = 8500, bind_check = 1500, data_start = 10000;
    uint16_t send = 1550, check = 2460, resend = 1550;
    uint16_t to_receive = 4840, to_next_half = 5440, to_next_frame_7ch = 16440;
    uint16_t receive_7ch = 11000, after_receive = 600;
};
constexpr Delays delay{};

// Relies on all steps of frame B being numbered from SEND_B upwards.
constexpr bool frame_b(uint16_t s) { return s >= SEND_B; }

// Restores what the reset cleared except channel, seed and codes; CHECK_A and CHECK_B call
// set_sop_data_crc right afterwards for those.
void restart_stuck_chip() {
    CYRF_Reset();
    cyrf_startup_config();
    CYRF_WriteRegisterList(transfer_vals);
    CYRF_SetTxRxMode(MODE_TX);
}

uint16_t dsm2_cb() {
    switch (state) {
        case BIND_SEND:
            CYRF_WriteDataPacket(packet);
            state = BIND_CHECK;
            return delay.bind_send;
        case BIND_CHECK:
            CYRF_ReadRegister(CYRF_TX_IRQ_STATUS);
            state = DATA_START;
            return delay.bind_check;
        case DATA_START:
            CYRF_WriteRegisterList(transfer_vals);
            CYRF_SetTxRxMode(MODE_TX);
            // Data starts from the first hop with the plain seed.
            chidx = 0;
            crcidx = 0;
            set_sop_data_crc();
            state = SEND_A;
            return delay.data_start;
        case SEND_A:
        case SEND_B:
            build_data_packet(frame_b(state));
            CYRF_WriteDataPacket(packet);
            // The shared cases advance by increment, so send, check, resend, check and receive
            // must stay consecutive in Step for both halves.
            state++;
            return delay.send;
        case CHECK_A:
        case CHECK_B: {
            const uint8_t reg = CYRF_WaitTxIrq(0x02, 20);
            // Stuck in transmit: start the chip afresh.
            if (telemetry_on() && CYRF_TxStuck(reg)) restart_stuck_chip();
            // Hops only after the wait for the first copy, so that the second goes out on another
            // channel.
            set_sop_data_crc();
            state++;
            return delay.check;
        }
        case RESEND_A:
        case RESEND_B:
            // Repeats the same bytes, so nothing may write to packet between the two copies.
            CYRF_WriteDataPacket(packet);
            state++;
            return delay.resend;
        case CHECK_RESEND_A:
        case CHECK_RESEND_B:
            CYRF_WaitTxIrq(0x02, 21);
            // Takes over the model's power level once per frame: level 7 gives 0x2F, the value
            // transfer_vals starts with.
            if (state == CHECK_RESEND_A)
                CYRF_WriteRegister(CYRF_TX_CFG, static_cast<uint8_t>((Model.tx_power & 0x07) | 0x28));
            // With telemetry the hop is put off until the receive step, so the chip listens on the
            // channel it has just sent on.
            if (telemetry_on()) {
                CYRF_SetTxRxMode(MODE_RX);
                CYRF_WriteRegister(CYRF_RX_CTRL, 0x80);
                state++;
                return delay.to_receive;
            }
            set_sop_data_crc();
            if (state == CHECK_RESEND_B) {
                state = SEND_A;
                return delay.to_next_half;
            }
            if (num_channels <= 7) {
                state = SEND_A;
                return delay.to_next_frame_7ch;
            }
            state = SEND_B;
            return delay.to_next_half;
        case RECEIVE_A:
        case RECEIVE_B:
            receive_check();
            if (state == RECEIVE_A && num_channels <= 7) {
                // Force the receive transaction to end, then listen again
                // for the second half of the frame.
                CYRF_WriteRegister(CYRF_XACT_CFG, CYRF_ReadRegister(CYRF_XACT_CFG) | 0x20);
                // The wait is limited to 21 reads, so a bit that never clears cannot hold up the
                // timer callback.
                int reads = 0;
                while (reads++ < 21 && (CYRF_ReadRegister(CYRF_XACT_CFG) & 0x20)) continue;
                CYRF_WriteRegister(CYRF_RX_CTRL, 0x80);
                state = RECEIVE_B;
                return delay.receive_7ch;
            }
            // With seven channels or fewer RECEIVE_B follows RECEIVE_A directly, so this leads
            // back to SEND_A and frame B is never sent.
            state = state == RECEIVE_A ? SEND_B : SEND_A;
            CYRF_SetTxRxMode(MODE_TX);
            set_sop_data_crc();
            return delay.after_receive;
        default: return 0;
    }
}

// The timer is stopped first and started last, so dsm2_cb never runs on half-prepared state. The
// bind packet is built after crc, model and num_channels, which it contains.
void initialize(bool bind) {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_startup_config();
    memset(channels, 0, sizeof channels);
    if (is_dsmx())
        calc_dsmx_channels();
    else
        calc_dsm2_channels();
    chidx = 0;
    crc = static_cast<uint16_t>(~((cyrfmfg_id[0] << 8) + cyrfmfg_id[1]));
    crcidx = 0;
    // The sum here is 0x20E, so sop_col is 6 and data_col 1. The two always add up to 7, which
    // keeps data_col + 1 within 1 to 8.
    sop_col = static_cast<uint8_t>((cyrfmfg_id[0] + cyrfmfg_id[1] + cyrfmfg_id[2] + 2) & 7);
    data_col = static_cast<uint8_t>(7 - sop_col);
    model = 0;
    const int n = PROTO_NumChannels(MAX_CHANNELS);
    // Fewer than six channels are raised to six.
    num_channels = static_cast<uint8_t>(n < MIN_CHANNELS ? MIN_CHANNELS : n);
    memset(packet, 0, sizeof packet);
    DSM_ResetTelemetry();
    if (bind) {
        state = BIND_SEND;
        PROTOCOL_SetBindState(BIND_MSEC);
        CYRF_WriteRegisterList(bind_vals);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
        CYRF_ConfigDataCode(pncodes[0][8].data(), 8);
        CYRF_ConfigDataCode(pncodes[0][8].data(), 8);
        build_bind_packet();
        binding = 1;
    } else {
        state = DATA_START;
        binding = 0;
    }
    CYRF_SetTxRxMode(MODE_TX);
    CLOCK_StartTimer(10000, dsm2_cb);
}

}  // namespace

// The telemetry rule tests the same option and value as telemetry_on, so what is reported matches
// whether receive windows are opened.
constexpr ProtoDesc DSM2_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = DEFAULT_CHANNELS,
    .options = dsm_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::OptionIs,
    .telemetry_option = {OPT_TELEMETRY, 1},
    .telemetry_kind = TELEM_DSM,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cyrf6936,
    .start = initialize,
};

intptr_t DSM2_Cmds(ProtoCommand cmd) { return PROTO_Command(DSM2_Desc, cmd); }
