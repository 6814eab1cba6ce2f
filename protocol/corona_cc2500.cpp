// Corona receivers on the CC2500 in three formats ("V1", "V2", "FDV3"): eight
// 12-bit channels on three hop channels (FDV3 with an identification packet
// on a fourth), a bind phase of fixed length on request.
#include <span>

#include "hal/clock.h"
#include "protocol/cc2500.h"
#include "protocol/channel_scale.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 8;
// V2 sends this many identification packets after binding, or at once without it, before any
// channel data: 400 at 6647 us take about 2.7 s.
constexpr uint16_t V2_ID_PACKETS = 400;

enum Option : int { OPT_FORMAT = 0, OPT_FREQ_FINE = 1 };
enum Format : int16_t { V1 = 0, V2 = 1, FDV3 = 2 };

const char* const corona_opts[] = {"Format",    "V1",   "V2",  "FDV3",  nullptr,
                                   "Freq-Fine", "-127", "127", nullptr, nullptr};

constexpr uint8_t CORONA_init_values[0x2F] = {
    0x29, 0x2E, 0x06, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x05, 0x00, 0xD1, 0x06, 0x00, 0x5C, 0x4E, 0xC4,
    0x5B, 0xF8, 0x03, 0x23, 0xF8, 0x47, 0x07, 0x30, 0x18, 0x16, 0x6C, 0x43, 0x40, 0x91, 0x87, 0x6B,
    0xF8, 0x56, 0x10, 0xA9, 0x0A, 0x00, 0x11, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x81, 0x35, 0x0B,
};
// Written over the common table. Register 0x0A is the channel number, so bind packets go out on
// 0xB8 in V2 and on the table's 0xD1 in the other formats.
constexpr CcReg v2_regs[] = {{0x0A, 0xB8}, {0x0E, 0x80}, {0x0F, 0x00}, {0x15, 0x50},
                             {0x17, 0x00}, {0x1B, 0x67}, {0x1C, 0xFB}, {0x1D, 0xDC}};

// Per format: bind indication and length, and the data periods on the three
// hop channels.
struct FormatRow {
    uint32_t bind_msec;
    uint16_t bind_packets;
    uint16_t periods[3];
};
// Indexed by Format. The bind time follows from the packet count: 187 * 26791 us in V2 is about 5
// s, 2000 * 5000 us in FDV3 is 10 s.
constexpr FormatRow format_rows[3] = {
    {5000, 1400, {4991, 4991, 12520}},
    {5000, 187, {4248, 4345, 13468}},
    {10000, 2000, {4000, 4000, 4000}},
};

uint8_t packet[18];
uint8_t rx_tx_addr[4];
uint8_t hopping_frequency[4];
uint8_t hopping_frequency_no;
uint16_t bind_counter;
uint16_t state;
uint8_t fine;
bool fdv3_id_send;
uint16_t packet_period;

// An out-of-range option counts as V1, which keeps the index into format_rows inside the table.
int16_t format() {
    const int16_t f = Model.protocol_opts[OPT_FORMAT];
    return (f >= V1 && f <= FDV3) ? f : int16_t{V1};
}
const FormatRow& row() { return format_rows[format()]; }
uint8_t freq_fine() { return static_cast<uint8_t>(Model.protocol_opts[OPT_FREQ_FINE]); }

void corona_init() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_SERIAL | TXID_FIXED_ID, 4);
    PROTO_IdBytesDrawn(&s, rx_tx_addr);
    const uint8_t x = rx_tx_addr[3] & 3;
    // Each i has its own band (2..40, 42..80, 82..120, 122..160), so the four channels can't
    // coincide, and x ^ i just permutes the slots. With rx_tx_addr[3] = 82, x is 2 and i = 0 puts
    // 82 % 39 + 2 = 6 into slot 2. This needs the raw bytes, so the address is altered afterwards.
    for (uint8_t i = 0; i < 4; i++)
        hopping_frequency[x ^ i] = static_cast<uint8_t>(rx_tx_addr[3 - i] % 39 + 40 * i + 2);
    if (format() == FDV3) {
        rx_tx_addr[1] = 0xFA;
        rx_tx_addr[3] = hopping_frequency[3];
        return;
    }
    // Bit 0 of bytes 0 and 2 ends up opposite; the low bit of byte 3 chooses which one is set.
    if (rx_tx_addr[3] & 1) {
        rx_tx_addr[0] |= 0x01;
        rx_tx_addr[2] &= 0xFE;
    } else {
        rx_tx_addr[0] &= 0xFE;
        rx_tx_addr[2] |= 0x01;
    }
    rx_tx_addr[1] = 0xFE;
}

void rf_init() {
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteRegTable(CORONA_init_values);
    CC2500_Strobe(CC2500_SCAL);
    CC2500_ReadReg(CC2500_25_FSCAL1);
    if (format() == V2)
        CC2500_WriteRegs(v2_regs);
    else if (format() == FDV3)
        CC2500_WriteReg(0x15, 0x50);
    // Has to follow the table, whose own entry for this register is 0 and would undo the fine
    // tuning.
    CC2500_WriteReg(CC2500_0C_FSCTRL0, fine);
    CC2500_SetTxRxMode(MODE_TX);
    CC2500_SetPower(0);
}

// 1500 + v * 500 / 10000, kept to the 12 bits the packet has.
uint16_t channel_value(int ch) {
    // +100 % gives 2000 and -150 % gives 750; a channel the model doesn't use reads as 0 and sends
    // 1500.
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(
        PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)), 1500, 500, 0, 0xFFF));
}

// V1 alternates address and hop channels by the parity of the counter, already decremented: 1399
// sends the address, 1398 the hop channels. V2 and FDV3 bind with the address alone and deliver
// their hop channels later, in identification packets.
void build_bind_packet() {
    const bool v1 = format() == V1;
    if (v1 && !(bind_counter & 1)) {
        packet[0] = 3;
        for (int i = 0; i < 4; i++) packet[1 + i] = hopping_frequency[i];
        packet_period = 3438;
        return;
    }
    packet[0] = 4;
    for (int i = 0; i < 4; i++) packet[1 + i] = rx_tx_addr[i];
    packet[5] = v1 ? 0xCD : 0x00;
    packet_period = v1 ? 3689 : format() == V2 ? 26791 : 5000;
}

void build_data_packet() {
    CC2500_SetPower(Model.tx_power);
    if (format() == V2 && state) {
        // Identification packets first.
        CC2500_WriteReg(CC2500_0A_CHANNR, 0);
        state--;
        packet[0] = 7;
        for (int i = 0; i < 3; i++) packet[1 + i] = hopping_frequency[i];
        for (int i = 0; i < 4; i++) packet[4 + i] = rx_tx_addr[i];
        packet[8] = 0;
        packet_period = 6647;
        return;
    }
    if (fdv3_id_send) {
        fdv3_id_send = false;
        CC2500_WriteReg(CC2500_0A_CHANNR, rx_tx_addr[3]);
        packet[0] = 7;
        for (int i = 0; i < 4; i++) packet[1 + i] = rx_tx_addr[i];
        for (int i = 0; i < 3; i++) packet[5 + i] = hopping_frequency[i];
        packet[8] = 0;
        packet_period = 8000;
        return;
    }
    CC2500_WriteReg(CC2500_0A_CHANNR, hopping_frequency[hopping_frequency_no]);
    packet[0] = 0x10;
    // The high nibbles are ORed in below, so the previous packet's bits must go first.
    for (int i = 9; i <= 12; i++) packet[i] = 0;
    for (int i = 0; i < MAX_CHANNELS; i++) {
        const uint16_t v = channel_value(i);
        packet[1 + i] = static_cast<uint8_t>(v);
        // Two channels share a byte, the even index in the low nibble: index 1 at 2000 (0x7D0)
        // puts 0xD0 into packet[2] and 0x70 into packet[9].
        packet[9 + i / 2] |= static_cast<uint8_t>(((v >> 8) & 0x0F) << ((i & 1) ? 4 : 0));
    }
    for (int i = 0; i < 4; i++) packet[13 + i] = rx_tx_addr[i];
    packet[17] = 0;
    packet_period = row().periods[hopping_frequency_no];
    if (format() == V2 && hopping_frequency_no == 2) packet[17] = 3;
    hopping_frequency_no++;
    // The identification packet follows the third hop, whose table period is replaced: 4000 + 4000
    // + 6000 + 8000 us make a 22 ms round.
    if (format() == FDV3 && hopping_frequency_no == 3) {
        fdv3_id_send = true;
        packet_period = 6000;
    }
    hopping_frequency_no %= 3;
}

uint16_t corona_callback() {
    CC2500_FollowFineTune(fine, freq_fine());
    if (bind_counter) {
        // The packet built at count 0 is still a bind packet; data starts on the next call.
        if (--bind_counter == 0) PROTOCOL_SetBindState(0);
        build_bind_packet();
    } else {
        build_data_packet();
    }
    // packet[0] counts the payload. The two more bytes are the count itself and one trailing byte,
    // so a data packet is 16 + 2 = 18 bytes, the whole buffer.
    CC2500_WriteData(packet, static_cast<uint8_t>(packet[0] + 2));
    return packet_period;
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    if (bind) {
        PROTOCOL_SetBindState(row().bind_msec);
        bind_counter = row().bind_packets;
    } else {
        bind_counter = 0;
    }
    state = V2_ID_PACKETS;
    hopping_frequency_no = 0;
    fdv3_id_send = false;
    fine = freq_fine();
    corona_init();
    rf_init();
    CLOCK_StartTimer(10, corona_callback);
}
}  // namespace

constexpr ProtoDesc Corona_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = corona_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Cc2500,
    .start = initialize,
};

intptr_t Corona_Cmds(ProtoCommand cmd) { return PROTO_Command(Corona_Desc, cmd); }
