/*
 * Sends channel values to DEVO receivers in 16-byte packets, one every 2400 us, and decodes the
 * telemetry that comes back. Once initialize has set up the chip and picked three hop channels,
 * one of two timer callbacks drives the rest: DEVO_BuildPacket fills the shared packet buffer as
 * state directs, the chip sends it, and the next call checks completion. Four packets go out on a
 * channel before the hop. Received telemetry lands in that same buffer, so it is read between a
 * completed send and the next build. The state is file-wide, so initialize stops the timer before
 * it touches any of it.
 */
#include "protocol/devo_cyrf6936.h"

#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/cyrf6936.h"
#include "protocol/devo_telemetry.h"
#include "protocol/proto_desc.h"

namespace {
constexpr int PKTS_PER_CHANNEL = 4;
constexpr int NUM_HOP_CHANNELS = 3;
constexpr int MAX_CHANNELS = 12;
constexpr int16_t BIND_PACKETS = 4;
constexpr uint32_t BIND_MSEC = 12000;
constexpr int TX_WAIT_LOOPS_PLAIN = 21;
constexpr int TX_WAIT_LOOPS_TELEMETRY = 20;

// The values in between (4 and 6 to 10) are data packets too, reached by state++. Nine data
// packets, states 3 to 11, go out before state 12 sends a failsafe packet and the cycle returns to
// 3.
enum Sequence : uint8_t {
    SEQ_BIND = 0,
    SEQ_BIND_DATA = 1,
    SEQ_BOUND = 2,
    SEQ_DATA_1 = 3,
    SEQ_DATA_3 = 5,
    SEQ_DATA_9 = 11,
    SEQ_FAILSAFE = 12,
};

// The values are positions in the choice list of devo_opts, so the two must keep the same order.
enum TelemetryOption : int16_t { TELEM_OPT_ON = 0, TELEM_OPT_X350 = 1, TELEM_OPT_OFF = 2 };

constexpr uint8_t sopcodes[10][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91}, {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}, {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44}, {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C}, {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49}, {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
};

const char* const devo_opts[] = {"Telemetry", "On", "X350", "Off", nullptr, nullptr};

uint8_t packet[DEVO_PACKET_SIZE];
uint8_t cyrfmfg_id[6];
// The two extra entries repeat the first two channels, so radio_ch_ptr[1] and radio_ch_ptr[2] can
// be read from any of the three hop positions without wrapping.
uint8_t radio_ch[NUM_HOP_CHANNELS + 2];
uint8_t* radio_ch_ptr = radio_ch;
uint32_t fixed_id;
uint8_t use_fixed_id;
// Packets left in the binding phase, 0 when not binding. While it is above 0 no receive window is
// opened.
int16_t bind_counter;
uint8_t state;
// Step of the timer callback: 0 builds and sends, 1 checks completion, 2 ends the receive window
// (telemetry callback only).
uint8_t txState;
// Runs 0 to 3 and moves on as soon as a packet is built, so a callback that finds 0 after a send
// knows the fourth packet on this channel has just gone out.
uint8_t pkt_num;
uint8_t num_channels;
uint8_t ch_idx;
uint8_t failsafe_pkt;
bool simulate_telemetry = true;

int16_t telemetry_option() { return Model.protocol_opts[0]; }

DevoPacket devo_packet() { return DevoPacket(packet, DEVO_PACKET_SIZE); }

// The list holds no channel, seed or code, so after a reset the caller must set those as well.
void cyrf_init() {
    static constexpr uint8_t regs[][2] = {
        {CYRF_MODE_OVERRIDE, 0x38}, {CYRF_TX_CFG, 0x0F},          {CYRF_RX_CFG, 0x4A},
        {CYRF_PWR_CTRL, 0x00},      {CYRF_FRAMING_CFG, 0xA4},     {CYRF_DATA32_THOLD, 0x05},
        {CYRF_DATA64_THOLD, 0x0E},  {CYRF_TX_OFFSET_LSB, 0x55},   {CYRF_TX_OFFSET_MSB, 0x05},
        {CYRF_AUTO_CAL_TIME, 0x3C}, {CYRF_AUTO_CAL_OFFSET, 0x14}, {CYRF_ANALOG_CTRL, 0x01},
        {CYRF_RX_OVERRIDE, 0x10},   {CYRF_TX_OVERRIDE, 0x00},     {CYRF_TX_LENGTH, 0x10},
        {CYRF_CLK_OVERRIDE, 0x02},  {CYRF_CLK_EN, 0x02},
    };
    CYRF_WriteRegisterList(regs);
}

// Leaves the common bind code for one derived from the identifier. The index sum is cut to 8 bits
// before the modulo: bytes 0x40, 0x10, 0x05 give 256 + 16 + 5 = 277, cut to 21, so index 1 and not
// 7. The seed there is 0x45, sent as 0x4545; a zero seed becomes 1.
void cyrf_set_bound_sop_code() {
    uint8_t seed = static_cast<uint8_t>(cyrfmfg_id[0] + (cyrfmfg_id[1] >> 6) + cyrfmfg_id[2]);
    if (!seed) seed = 1;
    const uint8_t index = static_cast<uint8_t>(cyrfmfg_id[0] * 4 + cyrfmfg_id[1] + cyrfmfg_id[2]) % 10;
    CYRF_SetTxRxMode(MODE_TX);
    CYRF_ConfigCRCSeed(static_cast<uint16_t>(seed << 8 | seed));
    CYRF_ConfigSOPCode(sopcodes[index]);
    CYRF_SetPower(static_cast<uint8_t>(Model.tx_power));
}

void set_radio_channels() {
    CYRF_FindBestChannels(radio_ch, NUM_HOP_CHANNELS, 4, 4, 80);
    radio_ch[3] = radio_ch[0];
    radio_ch[4] = radio_ch[1];
}

// Wraps at the third entry, since the two copies behind it are only for looking ahead. Setting the
// power here lets a change in the model take effect at the next hop.
void next_hop_channel() {
    CYRF_SetPower(static_cast<uint8_t>(Model.tx_power));
    radio_ch_ptr = radio_ch_ptr == &radio_ch[NUM_HOP_CHANNELS - 1] ? radio_ch : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
}

// Closes every packet type: bind flags with a countdown (pkt_num 0 gives 3, pkt_num 3 gives 0),
// the two channels that follow the current one, and the low 24 bits of the identifier.
void add_pkt_suffix() {
    const uint8_t bind_flags = use_fixed_id ? (bind_counter > 0 ? 0xC0 : 0x80) : 0x00;
    packet[10] = static_cast<uint8_t>(bind_flags | (PKTS_PER_CHANNEL - 1 - pkt_num));
    packet[11] = radio_ch_ptr[1];
    packet[12] = radio_ch_ptr[2];
    packet[13] = static_cast<uint8_t>(fixed_id);
    packet[14] = static_cast<uint8_t>(fixed_id >> 8);
    packet[15] = static_cast<uint8_t>(fixed_id >> 16);
}

// A bind packet is not whitened, because it carries the four whitening bytes in clear at 6 to 9.
// Only the identifier is XORed, with the same bytes DEVO_Whiten would apply at 13 to 15.
void build_bind_pkt() {
    packet[0] = static_cast<uint8_t>((num_channels << 4) | 0x0A);
    packet[1] = static_cast<uint8_t>(bind_counter & 0xFF);
    packet[2] = static_cast<uint8_t>(bind_counter >> 8);
    packet[3] = radio_ch_ptr[0];
    packet[4] = radio_ch_ptr[1];
    packet[5] = radio_ch_ptr[2];
    memcpy(&packet[6], cyrfmfg_id, 4);
    add_pkt_suffix();
    packet[13] ^= cyrfmfg_id[0];
    packet[14] ^= cyrfmfg_id[1];
    packet[15] ^= cyrfmfg_id[2];
}

// Sends one group of four channels as magnitudes, low byte first, with the signs collected in byte
// 9 from bit 7 down. A first channel at -1600 goes out as 0x40, 0x06 and sets 0x80, so byte 9
// starts from 0x8B.
void build_data_pkt() {
    packet[0] = static_cast<uint8_t>((num_channels << 4) | (0x0B + ch_idx));
    uint8_t sign = 0x0B;
    for (int i = 0; i < 4; i++) {
        // +-100 % is +-1600; larger limits pass unclamped.
        int32_t value = PROTO_ScaleChannel(Channels[ch_idx * 4 + i], 0, 1600);
        if (value < 0) {
            value = -value;
            sign |= static_cast<uint8_t>(1 << (7 - i));
        }
        packet[2 * i + 1] = static_cast<uint8_t>(value);
        packet[2 * i + 2] = static_cast<uint8_t>(value >> 8);
    }
    packet[9] = sign;
    add_pkt_suffix();
    ch_idx++;
    // num_channels is a multiple of four, so the groups fit exactly: eight channels alternate
    // between group 0 and group 1.
    if (ch_idx * 4 >= num_channels) ch_idx = 0;
}

// Above eight channels, successive failsafe packets alternate between channels 0-7 and 8-11;
// otherwise the first block is sent each time.
void build_failsafe_pkt() {
    const bool upper = num_channels > 8 && failsafe_pkt;
    const int first = upper ? 8 : 0;
    const int count = upper ? 4 : 8;
    packet[0] = static_cast<uint8_t>((num_channels << 4) | (upper ? 0x08 : 0x07));
    uint8_t enabled = 0;
    for (int i = 0; i < count; i++) {
        const int ch = first + i;
        // num_channels is rounded up, so a slot may lie beyond the model's channels; it then sends
        // 0 with its enable bit clear.
        if (ch < Model.num_channels && ch < NUM_OUT_CHANNELS && (Model.limits[ch].flags & CH_FAILSAFE_EN)) {
            packet[i + 1] = static_cast<uint8_t>(Model.limits[ch].failsafe);
            enabled |= static_cast<uint8_t>(0x80 >> i);
        } else {
            packet[i + 1] = 0;
        }
    }
    packet[9] = enabled;
    add_pkt_suffix();
}

void end_binding_when_done() {
    if (bind_counter > 0 && --bind_counter == 0) PROTOCOL_SetBindState(0);
}

// Builds the packet for the current state and picks the next state. From automatic binding, bind
// and data packets alternate, so a counter of 4 yields two of each before SEQ_BOUND.
void DEVO_BuildPacket() {
    switch (state) {
        case SEQ_BIND:
            bind_counter--;
            build_bind_pkt();
            state = SEQ_BIND_DATA;
            break;
        case SEQ_BIND_DATA:
            bind_counter--;
            build_data_pkt();
            DEVO_Whiten(devo_packet(), cyrfmfg_id);
            if (bind_counter <= 0) {
                // Only the state changes here. The callback switches to the bound code after this
                // packet has left, since it must still go out with the bind code.
                state = SEQ_BOUND;
                PROTOCOL_SetBindState(0);
            } else {
                state = SEQ_BIND;
            }
            break;
        case SEQ_FAILSAFE:
            build_failsafe_pkt();
            failsafe_pkt = !failsafe_pkt;
            DEVO_Whiten(devo_packet(), cyrfmfg_id);
            state = SEQ_DATA_1;
            break;
        default:  // SEQ_BOUND, SEQ_DATA_1 .. SEQ_DATA_9
            build_data_pkt();
            DEVO_Whiten(devo_packet(), cyrfmfg_id);
            state++;
            // Serves the bind command on a fixed identifier, where binding is just four ordinary
            // data packets carrying the 0xC0 flag.
            end_binding_when_done();
            break;
    }
    pkt_num = (pkt_num + 1) % PKTS_PER_CHANNEL;
}

DevoGpsFormat gps_format() {
    return telemetry_option() == TELEM_OPT_X350 ? DevoGpsFormat::DecimalDegrees
                                                : DevoGpsFormat::DegreesMinutes;
}

void parse_telemetry_packet() { DEVO_ParseTelemetry(devo_packet(), cyrfmfg_id, fixed_id, gps_format()); }

// A packet made up from random bytes; bytes 13..15 still hold the identifier
// of the packet just sent, so it passes as this transmitter's.
void simulate_telemetry_packet() {
    packet[0] = static_cast<uint8_t>('0' + rand32() % 7);
    for (int i = 1; i <= 12; i++) packet[i] = static_cast<uint8_t>(rand32());
    parse_telemetry_packet();
    // Marks all fields as updated, whichever packet type was drawn.
    for (auto& word : Telemetry.updated) word = 0xFF;
}

void receive_window() {
    uint8_t reg = CYRF_ReadRegister(CYRF_RX_IRQ_STATUS);
    // Completion was seen without an error; a second read is merged in so that an error flag
    // raised just afterwards still rejects the packet.
    if ((reg & 0x03) == 0x02) reg |= CYRF_ReadRegister(CYRF_RX_IRQ_STATUS);
    if ((reg & 0x07) == 0x02) {
        CYRF_WriteRegister(CYRF_RX_IRQ_STATUS, 0x80);
        // The count comes from the chip: read at most one packet, and decode
        // only a whole one.
        const uint8_t count = CYRF_ReadRegister(CYRF_RX_COUNT);
        if (CYRF_ReadPacket(devo_packet(), count) == DEVO_PACKET_SIZE) parse_telemetry_packet();
    }
    if (simulate_telemetry) simulate_telemetry_packet();
}

// One packet per 2400 us: send (900), then either a receive window (1300 +
// 200) or straight on (1500).
uint16_t devo_telemetry_cb() {
    if (txState == 0) {
        txState = 1;
        DEVO_BuildPacket();
        CYRF_WriteDataPacket(packet);
        return 900;
    }
    if (txState == 1) {
        if (CYRF_TxStuck(CYRF_WaitTxIrq(0x02, TX_WAIT_LOOPS_TELEMETRY))) {
            // Stuck: start the chip afresh on the same channel.
            CYRF_Reset();
            cyrf_init();
            cyrf_set_bound_sop_code();
            CYRF_ConfigRFChannel(*radio_ch_ptr);
        } else {
            // The last bind-phase packet has now been sent, so the code can change. Counting
            // resumes at 5, which leaves seven data packets before the first failsafe packet.
            if (state == SEQ_BOUND) {
                state = SEQ_DATA_3;
                cyrf_set_bound_sop_code();
            }
            // The fourth packet on a channel gets no receive window, because that slot is used for
            // the hop.
            if (pkt_num != 0 && bind_counter == 0) {
                CYRF_SetTxRxMode(MODE_RX);
                CYRF_WriteRegister(CYRF_RX_CTRL, 0x80);
                txState = 2;
                return 1300;
            }
        }
    } else {
        receive_window();
        CYRF_SetTxRxMode(MODE_TX);
        txState = 0;
        return 200;
    }
    if (pkt_num == 0) next_hop_channel();
    txState = 0;
    return 1500;
}

// Without telemetry: send, then check completion, 1200 us each.
uint16_t devo_cb() {
    if (txState == 0) {
        txState = 1;
        DEVO_BuildPacket();
        CYRF_WriteDataPacket(packet);
        return 1200;
    }
    txState = 0;
    // Only a send whose completion bit was seen goes on to the code change and the hop below.
    if (!(CYRF_WaitTxIrq(0x02, TX_WAIT_LOOPS_PLAIN) & 0x02)) return 1200;
    if (state == SEQ_BOUND) {
        state = SEQ_DATA_3;
        cyrf_set_bound_sop_code();
    }
    if (pkt_num == 0) next_hop_channel();
    return 1200;
}

// Order matters: the timer stops before shared state changes and starts last, and the derived
// identifier needs both the manufacturer bytes and the chosen channels.
void initialize() {
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_GetMfgData(cyrfmfg_id);
    CYRF_SetTxRxMode(MODE_TX);
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_ConfigSOPCode(sopcodes[0]);
    set_radio_channels();
    use_fixed_id = 0;
    failsafe_pkt = 0;
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    memset(packet, 0, sizeof packet);

    // Rounds up to whole groups of four, as build_data_pkt sends them: 5 channels become 8, 9
    // become 12.
    num_channels = static_cast<uint8_t>((PROTO_NumChannels(MAX_CHANNELS) + 3) / 4 * 4);
    pkt_num = 0;
    ch_idx = 0;
    txState = 0;

    if (!Model.fixed_id) {
        fixed_id = ((radio_ch[0] ^ cyrfmfg_id[0] ^ cyrfmfg_id[3]) << 16) |
                   ((radio_ch[1] ^ cyrfmfg_id[1] ^ cyrfmfg_id[4]) << 8) |
                   (radio_ch[2] ^ cyrfmfg_id[2] ^ cyrfmfg_id[5]);
        // For example 0x123456 is 1193046 and becomes 193046.
        fixed_id %= 1000000;  // shown as at most six digits
        bind_counter = BIND_PACKETS;
        state = SEQ_BIND;
        PROTOCOL_SetBindState(BIND_MSEC);
    } else {
        fixed_id = static_cast<uint32_t>(Model.fixed_id);
        use_fixed_id = 1;
        state = SEQ_DATA_1;
        bind_counter = 0;
        // With a fixed identifier there is no bind phase, so the bound code is used from the first
        // packet.
        cyrf_set_bound_sop_code();
    }
    CLOCK_StartTimer(2400, telemetry_option() == TELEM_OPT_OFF ? devo_cb : devo_telemetry_cb);
}

// Leaves state and the running timer alone; the data packets already being sent carry the bind
// flag until the counter runs out.
void bind() {
    fixed_id = static_cast<uint32_t>(Model.fixed_id);
    bind_counter = BIND_PACKETS;
    use_fixed_id = 1;
    PROTOCOL_SetBindState(BIND_MSEC);
}
}  // namespace

void DEVO_SetTelemetrySimulation(bool on) { simulate_telemetry = on; }

namespace {
void start(bool) { initialize(); }
uint32_t own_id() { return fixed_id; }
}  // namespace

// The autobind rule mirrors the branch on Model.fixed_id in initialize, and the telemetry rule
// mirrors its choice of callback.
constexpr ProtoDesc DEVO_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 8,
    .options = devo_opts,
    .autobind = ProtoRule::NoFixedId,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::OptionIsNot,
    .telemetry_option = {0, TELEM_OPT_OFF},
    .telemetry_kind = TELEM_DEVO,
    .id = ProtoIdKind::Own,
    .chip = ProtoChip::Cyrf6936,
    .start = start,
    .own_id = own_id,
};

intptr_t DEVO_Cmds(ProtoCommand cmd) {
    switch (cmd) {
        case CMD_BIND: bind(); return 0;
        // A changed option restarts the protocol at once.
        case CMD_SET_OPTIONS: PROTOCOL_Init(0); return 0;
        default: return PROTO_Command(DEVO_Desc, cmd);
    }
}
