/*
 * Drives a family of receivers with XN297 packets on the nRF24L01, using the shared skeleton for
 * start-up and sending. initialize picks a format row and the options first, then derives the
 * identifiers and channels, and hands desc to the skeleton. From then on callback counts calls of
 * 450 us: it spaces out bind packets, switches to the transmitter's own address, and then sends
 * data, looking for answers between packets when telemetry is on. build and tune read the chosen
 * row, so it must not change while the link runs.
 */
#include "protocol/bayang_nrf24l01.h"

#include <array>
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/bayang_telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 15;
constexpr int MAX_CHANNELS = 14;
constexpr uint16_t BIND_CALLS = 10;
// Packets are spaced by counting calls: one in two, or 900 us, for plain data, and one in five, or
// 2250 us, with telemetry.
constexpr uint16_t PERIOD = 450;
constexpr uint16_t LOSS_WINDOW = 1000;  // calls between two loss counts
constexpr int32_t VOLT_UNKNOWN = 888;

enum Option : int { OPT_TELEMETRY = 0, OPT_FORMAT = 1, OPT_ANALOG_AUX = 2 };
enum Format : uint8_t { REGULAR, X16_AH, IRDRONE, DHD_D4, H8S_3D, FORMAT_COUNT };

// clang-format off
const char* const bay_opts[] = {
    "Telemetry", "Off", "On", nullptr,
    "Format", "regular", "X16-AH", "IRDRONE", "DHD D4", "H8S 3D", nullptr,
    "Analog Aux", "Off", "On", nullptr,
    nullptr,
};
// clang-format on

// What sets one receiver format apart. Bytes 10-11 of the bind packet and
// 12-13 of every packet are fixed, or (-1) the identifier byte / the format's
// own rule written by build().
struct FormatRow {
    uint8_t bind_chan;
    uint8_t data_type;         // byte 0 of data packets
    // Wider than a byte so that -1 stays distinct from the valid byte 0xFF.
    int16_t bind_10, bind_11;  // -1: txid[0], txid[1]
    int16_t tail_12, tail_13;  // -1: txid[2]; -2: channel 14 or 0x0A
    bool first_hop_from_id;    // rf_channels[0] from the identifier
};
// Every format binds on its own channel: "DHD D4" and "H8S 3D" on 0, never on
// whatever the format chosen before used.
constexpr std::array<FormatRow, FORMAT_COUNT> formats = {{
    {0, 0xA5, -1, -1, -1, -2, false},           // regular
    {10, 0xA6, 0x00, 0x00, 0x00, 0x00, false},  // X16-AH
    {10, 0xA6, 0x30, 0x01, 0xE0, 0x2E, false},  // IRDRONE
    {0, 0xA5, 0xC8, 0x99, 0x37, 0xED, true},    // DHD D4
    {0, 0xA5, -1, -1, -1, 0x34, false},         // H8S 3D
}};

uint8_t txid[3];
uint8_t rx_tx_addr[5];
uint8_t rf_channels[4];
uint8_t rf_chan;
// Place within the current group of calls; a packet goes out when it is 0.
uint8_t bay_count;
bool telemetry, analogaux;
uint16_t telemetry_count, last_telemetry_count, loopcount;
const FormatRow* row = &formats[REGULAR];

int channel(int ch) { return PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)); }
// low + (v + 10000)(high - low) / 20000, v limited to +-100 %.
uint16_t scale(int ch, int low, int high) {
    return static_cast<uint16_t>(PROTO_MapChannelClamped(channel(ch), low, high));
}
bool on(int ch) { return channel(ch) > 0; }
// The receivers' high byte of a 10-bit stick value.
uint8_t high_byte(uint16_t x) { return static_cast<uint8_t>(((x >> 2) & 0xFC) + (x >> 8)); }

void initialize_txid() {
    // The four bytes of this state are shared out before it is stirred: the lowest starts the
    // address and the other three form txid.
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    txid[0] = static_cast<uint8_t>(s >> 8);
    txid[1] = static_cast<uint8_t>(s >> 16);
    txid[2] = static_cast<uint8_t>(s >> 24);
    rx_tx_addr[0] = static_cast<uint8_t>(s);
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    PROTO_IdBytesLsbFirst(s, std::span(rx_tx_addr).subspan(1));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    // Depends on row, so the format must be chosen first. The identifier can give only 1, 3, 5 or
    // 7 here.
    rf_channels[0] = row->first_hop_from_id ? static_cast<uint8_t>((txid[2] & 6) | 1) : 0;
    // Yields 16..47; the next two channels lie 32 and 64 higher, in 48..79 and 80..111, so the
    // three can never coincide.
    rf_channels[1] = static_cast<uint8_t>((s & 0x1F) + 0x10);
    rf_channels[2] = static_cast<uint8_t>(rf_channels[1] + 0x20);
    rf_channels[3] = static_cast<uint8_t>(rf_channels[1] + 0x40);
}

void chip_setup() {
    static constexpr uint8_t no_addr[5] = {};
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
        {NRF24L01_11_RX_PW_P0, PACKET_SIZE},
        {NRF24L01_04_SETUP_RETR, 0x00},
    };
    NRF24TOY_ChipSetup({.tx_addr = no_addr, .regs = regs, .feature = 0x01});
    NRF24L01_SetTxRxMode(MODE_TX);
}

uint8_t fixed_or(int16_t v, uint8_t id_byte) { return v < 0 ? id_byte : static_cast<uint8_t>(v); }

void build(uint8_t* p, bool bind) {
    if (bind) {
        static constexpr uint8_t bind_type[2][2] = {{0xA4, 0xA2}, {0xA3, 0xA1}};  // [telemetry][aux]
        // The two flags index the table directly: telemetry on with analog aux off gives 0xA3.
        p[0] = bind_type[telemetry][analogaux];
        std::memcpy(&p[1], rx_tx_addr, 5);
        std::memcpy(&p[6], rf_channels, 4);
        p[10] = fixed_or(row->bind_10, txid[0]);
        p[11] = fixed_or(row->bind_11, txid[1]);
    } else {
        // Channels 1 and 4 run backwards: full positive travel gives 0 and full negative 1023.
        const uint16_t a = scale(0, 1023, 0), e = scale(1, 0, 1023), t = scale(2, 0, 1023),
                       r = scale(3, 1023, 0);
        p[0] = row->data_type;
        p[1] = analogaux ? static_cast<uint8_t>(scale(12, 0, 255)) : 0xFA;
        p[2] = static_cast<uint8_t>((on(5) ? 0x08 : 0) | (on(8) ? 0x02 : 0) | (on(9) ? 0x01 : 0) |
                                    (on(7) ? 0x10 : 0) | (on(6) ? 0x20 : 0));
        p[3] = static_cast<uint8_t>((on(4) ? 0x80 : 0) | (on(10) ? 0x20 : 0) | (on(11) ? 0x04 : 0));
        p[4] = high_byte(a);
        p[5] = static_cast<uint8_t>(a);
        p[6] = high_byte(e);
        p[7] = static_cast<uint8_t>(e);
        // Coded unlike the other sticks: only bits 8..9 are added to 0x7C, so 1023 gives 0x7F here
        // and 0xFF in the byte below.
        p[8] = static_cast<uint8_t>((t >> 8) + 0x7C);
        p[9] = static_cast<uint8_t>(t);
        p[10] = high_byte(r);
        p[11] = static_cast<uint8_t>(r);
    }
    // Bytes 12 and 13 follow the same rule in bind and data packets, so they are written after
    // either branch.
    p[12] = fixed_or(row->tail_12, txid[2]);
    if (row->tail_13 == -2)
        p[13] = analogaux ? static_cast<uint8_t>(scale(13, 0, 255)) : 0x0A;
    else
        p[13] = static_cast<uint8_t>(row->tail_13);
    // The checksum covers bytes 0..13 and must be computed last, once all of them are final.
    p[14] = PROTO_Sum8(std::span<const uint8_t>(p, 14));
}

uint8_t tune(bool bind) {
    if (bind) return row->bind_chan;
    const uint8_t ch = rf_channels[rf_chan];
    // Steps through 0, 1, 2, 3 and back to 0. Bind packets return earlier, so the first data
    // packet uses rf_channels[0].
    rf_chan = (rf_chan + 1) & 3;
    return ch;
}

// Back to transmit with the XN297 CRC on; with telemetry the chip then
// listens until the next packet.
void after_write() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_TX);
    XN297_Configure(0x0E);
    // Has to come last, since the calls above set the chip up for transmitting. The value 0x03
    // keeps the chip powered and makes it a receiver, with its own CRC off.
    if (telemetry) NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x03);
}

void check_rx() {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR)) return;
    uint8_t answer[BAYANG_ANSWER_SIZE];
    XN297_ReadPayload(answer, sizeof answer);
    // Status bits are cleared by writing ones. Together with the flush this keeps the next look
    // from finding the same answer again.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0xFF);
    NRF24L01_FlushRx();
    // Only answers the parser accepts are counted, so noise does not improve the figure.
    if (BAYANG_ParseTelemetry(answer)) telemetry_count++;
}

// The loss count: answers received in the last window of calls.
void count_answers() {
    // The window closes on call 1001, after about 0.45 s.
    if (++loopcount <= LOSS_WINDOW) return;
    loopcount = 0;
    Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = telemetry_count;
    // The new count is always stored, but flagged as updated only when fewer answers came than in
    // the window before.
    if (telemetry_count < last_telemetry_count) TELEMETRY_SetUpdated(TELEM_DSM_FLOG_FRAMELOSS);
    last_telemetry_count = telemetry_count;
    telemetry_count = 0;
}

uint16_t callback() {
    Nrf24ToyState& s = NRF24TOY_State();
    switch (s.phase) {
        case NRF24_START_BIND: s.phase = NRF24_BIND; break;
        case NRF24_BIND:
            // Binding is over: the chip leaves the bind address for the transmitter's own one,
            // which the bind packets announced. No packet is sent in this call.
            if (s.counter == 0) {
                XN297_SetTXAddr(rx_tx_addr, 5);
                XN297_SetRXAddr(rx_tx_addr, 5);
                s.phase = NRF24_DATA;
                PROTOCOL_SetBindState(0);
                break;
            }
            // Sends on one bind call in four, while the counter drops on each of them; it
            // therefore limits calls, not packets.
            if (bay_count == 0) NRF24TOY_SendPacket(true);
            bay_count = (bay_count + 1) & 3;
            s.counter--;
            break;
        default:
            if (telemetry) {
                // One packet, then four looks for an answer.
                count_answers();
                if (bay_count == 0)
                    NRF24TOY_SendPacket(false);
                else
                    check_rx();
                bay_count = static_cast<uint8_t>((bay_count + 1) % 5);
            } else {
                if (bay_count == 0) NRF24TOY_SendPacket(false);
                bay_count = (bay_count + 1) & 1;
            }
            break;
    }
    return PERIOD;
}

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = BIND_CALLS,
    .start_counter = BIND_CALLS,
    .bind_msec = 4,
    .first_delay = 500,
    .step_delay = PERIOD,
    .retry_delay = PERIOD,
    .period = PERIOD,
    .chip_setup = chip_setup,
    .build = build,
    .shape = NRF24_XN297_TOY.Unconfigured().With(Nrf24Start::ChipStep).With(Nrf24BindEnd::AfterLast),
    .tune = tune,
    .after_write = after_write,
    .callback = callback,
};

void initialize(bool) {
    const int16_t f = Model.protocol_opts[OPT_FORMAT];
    // A stored option outside the table falls back to the regular format instead of indexing past
    // the end.
    row = &formats[f >= 0 && f < FORMAT_COUNT ? f : int{REGULAR}];
    telemetry = Model.protocol_opts[OPT_TELEMETRY] == 1;
    analogaux = Model.protocol_opts[OPT_ANALOG_AUX] == 1;
    telemetry_count = last_telemetry_count = loopcount = 0;
    bay_count = 0;
    rf_chan = 0;  // every start hops from the first channel, whatever ran before
    if (telemetry) {
        // Shown until a first answer brings real voltages, so that readings from an earlier
        // session do not linger.
        Telemetry.value[TELEM_DSM_FLOG_VOLT1] = VOLT_UNKNOWN;
        Telemetry.value[TELEM_DSM_FLOG_VOLT2] = VOLT_UNKNOWN;
    }
    // Must follow the choice of row and precede the start, because bind packets carry the address
    // and channels set here.
    initialize_txid();
    // The bind argument is ignored: every start goes through binding, in line with the Always
    // rules in the descriptor.
    NRF24TOY_Start(desc, true);
}
}  // namespace

constexpr ProtoDesc Bayang_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = bay_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::OptionIs,
    .telemetry_option = {OPT_TELEMETRY, 1},
    .telemetry_kind = TELEM_DSM,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t Bayang_Cmds(ProtoCommand cmd) { return PROTO_Command(Bayang_Desc, cmd); }
