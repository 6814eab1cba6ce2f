// Quadcopters speaking CRTP over the plain nRF24L01 with acknowledgements that
// carry answer payloads. Without a fixed ID the transmitter searches every
// channel and rate for a receiver; with one, the ID names the channel and
// rate. Commander packets go every 10 ms, as roll/pitch/yaw/thrust floats or
// as pulse widths; telemetry comes from the acknowledgement payloads,
// optionally from a log block set up on the receiver first.
#include <cstring>

#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/cflie_telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"

namespace {
enum Option : int { OPT_TELEMETRY = 0, OPT_CRTP_MODE = 1 };
enum Telem : int16_t { TELEM_OFF = 0, TELEM_ACKPKT = 1, TELEM_CRTPLOG = 2 };
enum Mode : int16_t { MODE_RPYT = 0, MODE_CPPM = 1 };
// A search runs SEARCH, WAIT_SEARCH, WAIT_CMD. A fixed ID starts at LOG_SETUP or SEND_CMD and also
// ends in WAIT_CMD, which then keeps sending by itself.
enum Phase : uint8_t { SEARCH, LOG_SETUP, SEND_CMD, WAIT_SEARCH, WAIT_CMD };
enum Ack : uint8_t { ACK_PENDING, ACK_ANSWER, ACK_LOST };
constexpr uint8_t LOG_DONE = 9;
constexpr uint8_t CPPM_MAX_AUX = 8;

const char* const cflie_opts[] = {
    "Telemetry", "Off", "ACKPKT", "CRTPLOG", nullptr, "CRTP Mode", "RPYT", "CPPM", nullptr, nullptr,
};

// CRTP headers: (port << 4) | channel.
constexpr uint8_t crtp_create_header(uint8_t port, uint8_t channel) {
    return static_cast<uint8_t>((port << 4) | (channel & 3));
}
constexpr uint8_t CRTP_COMMANDER = crtp_create_header(3, 0);
constexpr uint8_t CRTP_GENERIC_COMMANDER = crtp_create_header(7, 0);
constexpr uint8_t CRTP_LOG_TOC = crtp_create_header(5, 0);
constexpr uint8_t CRTP_LOG_SETTINGS = crtp_create_header(5, 1);

uint8_t tx_packet[CFLIE_MAX_PAYLOAD];
uint8_t tx_payload_len;
uint8_t rx_packet[CFLIE_MAX_PAYLOAD];
uint8_t rx_payload_len;
uint16_t counter;
uint32_t packet_counter;
uint8_t tx_power;
uint8_t data_rate;
uint8_t rf_channel;
constexpr uint8_t rx_tx_addr[5] = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};
uint8_t phase;
uint8_t crtp_log_setup_state;
uint8_t toc_size, next_toc_variable;
uint8_t vbat_var_id, extvbat_var_id, rssi_var_id;
uint8_t lost_packets[2];  // per telemetry mode: ACKPKT, CRTPLOG

int16_t telemetry_mode() { return Model.protocol_opts[OPT_TELEMETRY]; }
bool cppm() { return Model.protocol_opts[OPT_CRTP_MODE] == MODE_CPPM; }

// A fixed ID packs both settings in decimal: 180 means channel 180 % 100 = 80 and rate 180 / 100 =
// 1, so 1 Mbit/s. ID 0 means neither is known, and the scan starts from 250 kbit/s. The phase
// chosen here decides what the first timer call does.
void initialize_rx_tx_addr() {
    const uint32_t f = static_cast<uint32_t>(Model.fixed_id);
    if (f) {
        rf_channel = static_cast<uint8_t>(f % 100);
        switch (f / 100) {
            case 0: data_rate = NRF24L01_BR_250K; break;
            case 1: data_rate = NRF24L01_BR_1M; break;
            case 2: data_rate = NRF24L01_BR_2M; break;
            default: break;
        }
        phase = telemetry_mode() == TELEM_CRTPLOG ? LOG_SETUP : SEND_CMD;
    } else {
        data_rate = NRF24L01_BR_250K;
        rf_channel = 0;
        phase = SEARCH;
    }
}

void cflie_init() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x01);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x13);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channel);
    NRF24L01_SetBitrate(data_rate);
    NRF24L01_SetPower(tx_power);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    // Acknowledgements come back on the transmit address, so pipe 0 must listen on the same five
    // bytes.
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, rx_tx_addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_tx_addr, 5);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    // On a plain nRF24L01, DYNPD and FEATURE stay locked until ACTIVATE with 0x73. The command is
    // a toggle, so it is sent once, ahead of the two writes below.
    NRF24L01_Activate(0x73);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x01);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x06);  // dynamic payloads, payload with the acknowledgement
}

void send_packet() {
    // Writing ones clears TX_DS and MAX_RT, so packet_ack later sees the outcome of this packet
    // and not of the one before.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x30);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WritePayload(tx_packet, tx_payload_len);
    packet_counter++;
    NRF24L01_FollowPower(tx_power);
}

void send_request(std::initializer_list<uint8_t> bytes) {
    tx_payload_len = 0;
    for (uint8_t b : bytes) tx_packet[tx_payload_len++] = b;
    send_packet();
}

// Polls without waiting. On success the acknowledgement payload replaces rx_packet and
// rx_payload_len; on the other two results they keep the earlier answer.
Ack packet_ack() {
    switch (NRF24L01_ReadReg(NRF24L01_07_STATUS) & 0x30) {
        case NRF24L01_MAX_RT: return ACK_LOST;
        case NRF24L01_TX_DS:
            rx_payload_len = NRF24L01_ReadPacket(rx_packet, NRF24L01_GetDynamicPayloadSize());
            return ACK_ANSWER;
        default: return ACK_PENDING;
    }
}

std::span<const uint8_t> answer() { return {rx_packet, rx_payload_len}; }

// Moves on before it sends, so a scan set to channel 0 at 250 kbit/s starts on channel 1. Past the
// top channel it returns to 0 and takes the next rate, in the cycle 250K, 1M, 2M. Channel 0 at
// 250K is therefore tried only when the cycle comes round.
void send_search_packet() {
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x30);
    NRF24L01_FlushTx();
    if (rf_channel > 125) {
        rf_channel = 0;
        data_rate = data_rate == NRF24L01_BR_1M   ? NRF24L01_BR_2M
                    : data_rate == NRF24L01_BR_2M ? NRF24L01_BR_250K
                                                  : NRF24L01_BR_1M;
    } else {
        rf_channel++;
    }
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channel);
    NRF24L01_SetBitrate(data_rate);
    tx_packet[0] = 0xFF;
    tx_payload_len = 1;
    send_packet();
}

// A signed 16.16 fixed-point value as IEEE-754 single bits, mantissa truncated.
uint32_t frac2float(int32_t n) {
    // Zero has no leading one and would keep the loop below running forever.
    if (n == 0) return 0;
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    // Bit 31 of a 16.16 value is worth 2^15, and each shift that brings the leading one up there
    // lowers the exponent by one. 1.0 is 0x00010000: 15 shifts leave e = 0, which gives
    // 0x3F800000.
    int e = 15;
    while (!(m & 0x80000000u)) {
        m <<= 1;
        e--;
    }
    const uint32_t sign = n < 0 ? 0x80000000u : 0;
    return sign | static_cast<uint32_t>(e + 127) << 23 | ((m >> 8) & 0x7FFFFF);
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

int32_t fixed16(int64_t v) { return PROTO_Clamp(v, INT32_MIN, INT32_MAX); }

void build_rpyt() {
    // 16.16 values: +-100 % is -+50.0 for roll and pitch, -+400.0 for yaw.
    int64_t roll = -int64_t{Channels[0]} * 65536 / 200;
    int64_t pitch = -int64_t{Channels[1]} * 65536 / 200;
    const int64_t yaw = -int64_t{Channels[3]} * 65536 / 25;
    // Without the clamp a value just over 100 %, such as 10001, would give 3 * 10001 - 30001 = 2
    // and so cut the thrust to zero.
    const int32_t t = PROTO_Clamp(Channels[2], -CHAN_MAX_VALUE, CHAN_MAX_VALUE);
    // The wrap of the 16-bit value is the thrust scale: -100 % lands below 6000.
    uint16_t thrust = static_cast<uint16_t>(3 * t - 30001);
    // At -100 %, 3 * -10000 - 30001 = -60001 wraps to 5535 and is cut to 0. Centre gives 35535 and
    // +100 % gives 65535.
    if (thrust <= 5999) thrust = 0;
    if (Channels[4] < 0) {  // X mode: rotated by 45 degrees
        // 181 / 256 is about 0.707, the sine and cosine of 45 degrees. Both results need the old
        // pair, hence the temporaries.
        const int64_t r = (roll + pitch) * 181 / 256;
        const int64_t p = (pitch - roll) * 181 / 256;
        roll = r;
        pitch = p;
    }
    tx_packet[0] = CRTP_COMMANDER;
    put_le32(&tx_packet[1], frac2float(fixed16(roll)));
    put_le32(&tx_packet[5], frac2float(fixed16(pitch)));
    put_le32(&tx_packet[9], frac2float(fixed16(yaw)));
    put_le16(&tx_packet[13], thrust);
    tx_payload_len = 15;
}

// -10000, 0 and 10000 become 1000, 1500 and 2000.
uint16_t pulse(int ch) { return static_cast<uint16_t>(Channels[ch] / 20 + 1500); }

void build_cppm() {
    uint8_t k = static_cast<uint8_t>(Model.num_channels - 4);
    // k counts the channels after the four sticks. With the cap of 8 the packet is at most 2 * 8 +
    // 11 = 27 bytes, within the 32-byte buffer.
    if (k > CPPM_MAX_AUX) k = CPPM_MAX_AUX;
    tx_packet[0] = CRTP_GENERIC_COMMANDER;
    tx_packet[1] = 3;  // CPPM emulation
    tx_packet[2] = k & 0x0F;
    // The last two change places against the channel order: yaw goes out before thrust.
    constexpr int sticks[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; i++) put_le16(&tx_packet[3 + 2 * i], pulse(sticks[i]));
    for (int i = 0; i < k; i++) put_le16(&tx_packet[11 + 2 * i], pulse(4 + i));
    tx_payload_len = static_cast<uint8_t>(2 * k + 11);
}

void send_cmd_packet() {
    if (cppm())
        build_cppm();
    else
        build_rpyt();
    send_packet();
}

// In a wait step: the answer, when one came.
bool answered() { return packet_ack() == ACK_ANSWER; }

// One step of setting up the log block. A step that waits and finds no
// fitting answer sends a commander packet, so the model keeps flying.
void crtp_log_setup_state_machine() {
    // A fitting answer moves on at once and sends nothing in this step. An empty link packet takes
    // the state to on_empty, where the request is sent again; otherwise the state stays. The
    // commander packet also brings another acknowledgement, in which a late answer can arrive.
    auto wait = [](bool got, bool fits, uint8_t on_fit, uint8_t on_empty) {
        if (got && fits) {
            crtp_log_setup_state = on_fit;
            return;
        }
        if (got && CFLIE_IsEmptyLink(answer())) crtp_log_setup_state = on_empty;
        send_cmd_packet();
    };
    switch (crtp_log_setup_state) {
        case 0:
            // The scan position is cleared in this state alone, so falling back to state 1 later
            // resumes at the same item.
            toc_size = next_toc_variable = 0;
            vbat_var_id = extvbat_var_id = 0;
            crtp_log_setup_state = 1;
            break;
        case 1:
            send_request({CRTP_LOG_TOC, 0x01});
            crtp_log_setup_state = 2;
            break;
        case 2: {
            const bool got = answered();
            const bool fits =
                got && rx_payload_len > 2 && rx_packet[0] == CRTP_LOG_TOC && rx_packet[1] == 0x01;
            if (fits) toc_size = rx_packet[2];
            wait(got, fits, 3, 1);
            break;
        }
        case 3:
            send_request({CRTP_LOG_TOC, 0x00, next_toc_variable});
            crtp_log_setup_state = 4;
            break;
        case 4: {
            const bool got = answered();
            const bool fits = got && rx_payload_len > 2 && rx_packet[0] == CRTP_LOG_TOC &&
                              rx_packet[1] == 0x00 && rx_packet[2] == next_toc_variable;
            if (fits) {
                switch (CFLIE_TocItem(answer())) {
                    case CflieLogVar::Vbat: vbat_var_id = next_toc_variable; break;
                    case CflieLogVar::ExtVbat: extvbat_var_id = next_toc_variable; break;
                    case CflieLogVar::Rssi: rssi_var_id = next_toc_variable; break;
                    case CflieLogVar::None: break;
                }
                next_toc_variable++;
            }
            // next_toc_variable has already moved on: with toc_size 3, item 2 makes it 3 and ends
            // the scan, while item 1 makes it 2 and asks for another.
            wait(got, fits, next_toc_variable >= toc_size ? 5 : 3, 1);
            break;
        }
        case 5:
            // Block 1, then pairs of type and table index. Their order fixes the layout
            // CFLIE_LogTelemetry reads: two bytes for vbat, two for extVbat, one for rssi.
            send_request({CRTP_LOG_SETTINGS, 0x00, 0x01, 2, vbat_var_id, 2, extvbat_var_id, 1, rssi_var_id});
            crtp_log_setup_state = 6;
            break;
        case 6: {
            const bool got = answered();
            // rx_packet may still hold an older answer here; wait looks at the fit only when got
            // is true.
            wait(got, rx_payload_len >= 2 && rx_packet[0] == CRTP_LOG_SETTINGS && rx_packet[1] == 0x00, 7, 5);
            break;
        }
        case 7:
            send_request({CRTP_LOG_SETTINGS, 0x03, 0x01, 0x32});  // start block 1, every 50 x 10 ms
            crtp_log_setup_state = 8;
            break;
        case 8: {
            const bool got = answered();
            wait(got, rx_payload_len >= 2 && rx_packet[0] == CRTP_LOG_SETTINGS && rx_packet[1] == 0x03,
                 LOG_DONE, 7);
            break;
        }
        default: break;
    }
}

void update_telemetry() {
    const int16_t mode = telemetry_mode();
    if (mode != TELEM_ACKPKT && mode != TELEM_CRTPLOG) return;
    uint8_t& lost = lost_packets[mode == TELEM_ACKPKT ? 0 : 1];
    // The upper four bits of OBSERVE_TX count lost packets and stop at 15, so they are added to a
    // running total, which itself wraps after 255.
    lost = static_cast<uint8_t>(lost + (NRF24L01_ReadReg(NRF24L01_08_OBSERVE_TX) >> 4));
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channel);  // restarts the chip's count
    Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = lost;
    TELEMETRY_SetUpdated(TELEM_DSM_FLOG_FRAMELOSS);
    if (mode == TELEM_CRTPLOG)
        CFLIE_LogTelemetry(answer());
    else
        CFLIE_AckTelemetry(answer());
}

// Returns the delay to the next call in microseconds: 10000 paces the packets, and 500 polls again
// while the chip is still sending or retrying.
uint16_t cflie_callback() {
    switch (phase) {
        case SEARCH:
            send_search_packet();
            phase = WAIT_SEARCH;
            return 10000;
        case LOG_SETUP:
            crtp_log_setup_state_machine();
            if (crtp_log_setup_state >= LOG_DONE) phase = SEND_CMD;
            return 10000;
        case SEND_CMD:
            send_cmd_packet();
            phase = WAIT_CMD;
            return 10000;
        case WAIT_SEARCH:
            switch (packet_ack()) {
                case ACK_PENDING: return 500;
                case ACK_ANSWER:
                    phase = WAIT_CMD;
                    PROTOCOL_SetBindState(0);
                    return 10000;
                case ACK_LOST:
                    // A failed try hops at once and the phase stays WAIT_SEARCH, so the search
                    // goes on until a receiver acknowledges.
                    send_search_packet();
                    counter = 5;
                    return 10000;
            }
            return 10000;
        case WAIT_CMD:
            update_telemetry();
            if (packet_ack() == ACK_PENDING) return 500;
            // Reached after an answer and after a loss alike, so a lost packet is followed by one
            // with fresh stick values.
            send_cmd_packet();
            return 10000;
        default: return 10000;
    }
}

void initialize(bool) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    // Must come before cflie_init, which writes the channel and rate chosen here, and before the
    // phase test below.
    initialize_rx_tx_addr();
    crtp_log_setup_state = 0;
    packet_counter = 0;
    lost_packets[0] = lost_packets[1] = 0;
    cflie_init();
    if (phase == SEARCH) PROTOCOL_SetBindState(0xFFFFFFFF);
    CLOCK_StartTimer(50000, cflie_callback);
}

// Twelve is the four sticks plus CPPM_MAX_AUX. RPYT needs five, the fifth choosing X mode when
// negative.
int channel_count() { return cppm() ? 12 : 5; }
void power_down() { NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x00); }
}  // namespace

constexpr ProtoDesc CFlie_Desc = {
    .max_channels = 5,
    .default_channels = 5,
    .options = cflie_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::OptionIsNot,
    .telemetry_option = {OPT_TELEMETRY, TELEM_OFF},
    .telemetry_kind = TELEM_DSM,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .deinit = ProtoDeinit::StopOnlyZero,
    .check_answers_zero = true,
    .start = initialize,
    .num_channels = channel_count,
    .halt = power_down,
};

intptr_t CFlie_Cmds(ProtoCommand cmd) { return PROTO_Command(CFlie_Desc, cmd); }
