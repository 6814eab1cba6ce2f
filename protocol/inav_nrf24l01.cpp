// iNAV flight controllers with an nRF24L01 receiver: whitened 16-byte packets
// with the chip's automatic acknowledgement, whose payloads carry the
// receiver's telemetry back. Every start binds: a few bind packets at the
// common address, then 16 channels every 4 ms on four hop channels at an
// address generated from the fixed ID and kept in two options.
#include <cstring>

#include "hal/clock.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/inav_telemetry.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr uint8_t PAYLOAD_SIZE = 16;
constexpr uint8_t RC_CHANNELS = 16;
constexpr uint8_t RF_CHANNELS = 4;
constexpr uint8_t BIND_PACKETS = 4;
constexpr uint8_t BIND_RF_CHANNEL = 0x4C;
constexpr uint8_t ADDR_TAIL = 0xD2;
// STATUS: the packet went and its acknowledgement (with any payload) came.
constexpr uint8_t ST_ACK_RECEIVED = 0x20;

enum Option : int { OPT_TELEMETRY = 0, OPT_ADDR1 = 1, OPT_ADDR2 = 2 };
enum Phase : uint8_t { BIND_START, BINDING, DATA };
enum Ack : uint8_t { ACK_NONE, ACK_PAYLOAD, ACK_LOST };

// clang-format off
const char* const inav_opts[] = {
    "Telemetry", "On", "Off", nullptr,
    "RxTx Addr1", "-32768", "32767", "1", nullptr,
    "RxTx Addr2", "-32768", "32767", "1", nullptr,
    nullptr,
};
// clang-format on
constexpr uint8_t rx_tx_addr_bind[5] = {0x4B, 0x5C, 0x6D, 0x7E, 0x8F};

uint8_t packet[PAYLOAD_SIZE];
uint8_t rc_channel_count;  // 0 until the first start
uint8_t rx_tx_addr[5];
uint8_t rf_channels[RF_CHANNELS];
uint8_t rf_channel_index;
uint8_t ackPayload[INAV_MAX_PAYLOAD];
uint8_t ackPayloadSize;
uint32_t packet_counter;
uint32_t lost_packet_counter;
// The power setting seen at start, handed to NRF24L01_FollowPower with each packet so that a
// changed model setting can be followed.
uint8_t tx_power;
uint8_t phase;
uint8_t bind_counter;
bool bind_acked;

void initialize_rx_tx_addr() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    PROTO_IdBytesDrawn(&s, std::span<uint8_t>(rx_tx_addr, 4));
    // Bytes 1 and 3 become the high bytes of the two address options. Clearing their top bit keeps
    // the saved numbers within 0..32767: bytes 0x12 and 0xAB are stored as 0x2B12, or 11026.
    rx_tx_addr[1] &= 0x7F;
    rx_tx_addr[3] &= 0x7F;
    rx_tx_addr[4] = ADDR_TAIL;
}

void save_rx_tx_addr() {
    Model.protocol_opts[OPT_ADDR1] = static_cast<int16_t>(rx_tx_addr[0] | rx_tx_addr[1] << 8);
    Model.protocol_opts[OPT_ADDR2] = static_cast<int16_t>(rx_tx_addr[2] | rx_tx_addr[3] << 8);
}

void load_rx_tx_addr() {
    // Going through uint16_t lets a negative option split cleanly: -2 is 0xFFFE and gives the
    // bytes 0xFE and 0xFF.
    const uint16_t a1 = static_cast<uint16_t>(Model.protocol_opts[OPT_ADDR1]);
    const uint16_t a2 = static_cast<uint16_t>(Model.protocol_opts[OPT_ADDR2]);
    rx_tx_addr[0] = static_cast<uint8_t>(a1);
    rx_tx_addr[1] = static_cast<uint8_t>(a1 >> 8);
    rx_tx_addr[2] = static_cast<uint8_t>(a2);
    rx_tx_addr[3] = static_cast<uint8_t>(a2 >> 8);
    rx_tx_addr[4] = ADDR_TAIL;
}

void inav_init(bool bind) {
    rc_channel_count = RC_CHANNELS;
    // A bind replaces whatever address the options held; otherwise the options are the source.
    // Either way the address must be in place before the hop channels are derived from it below.
    if (bind) {
        initialize_rx_tx_addr();
        save_rx_tx_addr();
    } else {
        load_rx_tx_addr();
    }
    packet_counter = 0;
    rf_channel_index = 0;
    // The low three bits of the first address byte shift all four channels together. With 0x0D the
    // offset is 5 and the channels are 21, 33, 45 and 57; the possible range is 16 to 59.
    for (uint8_t i = 0; i < RF_CHANNELS; i++)
        rf_channels[i] = static_cast<uint8_t>((rx_tx_addr[0] & 7) + 0x10 + 12 * i);
}

// With automatic acknowledgement the answer comes back on pipe 0 under the transmit address, so
// both registers must hold the same value or no acknowledgement would be recognised.
void set_address(const uint8_t* addr) {
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
}

void init_nrf24l01() {
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x01);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    // One automatic retry, 2500 microseconds after the first try, which is inside the 4 ms packet
    // period.
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x91);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, BIND_RF_CHANNEL);
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    set_address(rx_tx_addr_bind);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    // On the nRF24L01 this opens DYNPD and FEATURE for writing, so it has to precede the two
    // writes below.
    NRF24L01_Activate(0x73);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x01);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x06);  // dynamic length, payloads with the acknowledgement
    NRF24L01_SetTxRxMode(MODE_TX);
}

void set_data_phase() {
    // Both counts restart here so that bind packets do not enter the link quality. The hop
    // channels and address from inav_init must already be set.
    packet_counter = 0;
    lost_packet_counter = 0;
    phase = DATA;
    rf_channel_index = 0;
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channels[0]);
    set_address(rx_tx_addr);
}

// 0 .. 1000, centre 500; channels past 12 are centred.
uint16_t convert_channel(int ch) {
    if (ch > 12) return 500;
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(Channels[ch], 500, 500, 0, 1000));
}
// A channel value takes ten bits: the upper eight here, the lower two in low_bits. For example,
// 503 is sent as 125 and 3.
uint8_t high8(int ch) { return static_cast<uint8_t>(convert_channel(ch) >> 2); }
uint8_t low_bits(int first) {
    uint8_t b = 0;
    // The first channel lands in the lowest two bits. Values 501, 502, 503 and 500 have remainders
    // 1, 2, 3 and 0, which pack into 0x39.
    for (int i = 0; i < 4; i++) b = static_cast<uint8_t>(b | (convert_channel(first + i) & 3) << (2 * i));
    return b;
}

void build_bind_packet() {
    std::memset(packet, 0, sizeof packet);
    packet[0] = 0xAD;
    packet[1] = 0xC9;
    // Gives the receiver the address that the data phase will use, while this packet itself still
    // goes to the common bind address.
    std::memcpy(&packet[2], rx_tx_addr, 5);
    packet[7] = RF_CHANNELS;
    packet[8] = PAYLOAD_SIZE;
    packet[9] = rc_channel_count;
}

void build_data_packet() {
    // Zeros here set data packets apart from the 0xAD 0xC9 of a bind packet. All 16 bytes are
    // assigned in this function, which matters because the buffer still holds the whitened bytes
    // of the previous packet.
    packet[0] = packet[1] = 0;
    for (int i = 0; i < 4; i++) packet[2 + i] = high8(i);
    packet[6] = low_bits(0);
    const int32_t mode = Channels[4];
    // Three positions: 0 below centre, 1 at exactly 0 and 2 above.
    packet[7] = mode > 0 ? 2 : mode == 0 ? 1 : 0;
    uint8_t sw = 0;
    if (Channels[5] > 0) sw |= 0x01;
    if (Channels[6] > 0) sw |= 0x02;
    if (Channels[7] > 0) sw |= 0x04;
    // Channels[9] takes the lower bit and Channels[8] the higher one, so the bits do not follow
    // channel order.
    if (Channels[9] > 0) sw |= 0x08;
    if (Channels[8] > 0) sw |= 0x10;
    packet[8] = sw;
    for (int i = 0; i < 4; i++) packet[9 + i] = high8(8 + i);
    packet[13] = low_bits(8);
    // Channels 6 and 7 are sent a second time as values of 0 to 250, without their lowest two
    // bits, besides their switch bits in byte 8.
    packet[14] = static_cast<uint8_t>(convert_channel(6) / 4);
    packet[15] = static_cast<uint8_t>(convert_channel(7) / 4);
}

void send_packet(bool bind) {
    if (bind)
        build_bind_packet();
    else
        build_data_packet();
    // The chip sends nothing more while the retry-limit flag is set, so it is cleared before the
    // new payload is loaded.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_MAX_RT);
    // Whitens the buffer in place, so a packet has to be built anew for each transmission.
    INAV_Whiten(packet);
    NRF24L01_WritePayload(packet, PAYLOAD_SIZE);
    // Bind packets stay on BIND_RF_CHANNEL; the data phase steps through indexes 0 to 3 and round
    // again.
    if (phase != BINDING) {
        rf_channel_index =
            rf_channel_index + 1 >= RF_CHANNELS ? 0 : static_cast<uint8_t>(rf_channel_index + 1);
        NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channels[rf_channel_index]);
    }
    packet_counter++;
    NRF24L01_FollowPower(tx_power);
}

// Collects the outcome of the packet sent on an earlier call. Binding uses the answer; the data
// phase calls this for its side effects, which are the refreshed ackPayload and the cleared status
// flags.
Ack packet_ack() {
    const uint8_t status = NRF24L01_ReadReg(NRF24L01_07_STATUS);
    if (status & ST_ACK_RECEIVED) {
        const uint8_t size = NRF24L01_GetDynamicPayloadSize();
        if (size > INAV_MAX_PAYLOAD) {
            // A width the FIFO cannot hold: drop it, keep the last payload.
            ackPayloadSize = 0;
            NRF24L01_FlushRx();
            return ACK_NONE;
        }
        ackPayloadSize = NRF24L01_ReadPacket(ackPayload, size);
        INAV_Whiten(std::span<uint8_t>(ackPayload, ackPayloadSize));
        // Status flags are cleared by writing a 1 to them; left set, this one would make the next
        // call report the same acknowledgement again.
        NRF24L01_WriteReg(NRF24L01_07_STATUS, ST_ACK_RECEIVED);
        return ACK_PAYLOAD;
    }
    if (status & NRF24L01_MAX_RT) {
        NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_MAX_RT);
        // After the last failed try the packet stays in the transmit FIFO and has to be removed,
        // or it would remain queued ahead of the next one.
        NRF24L01_FlushTx();
        return ACK_LOST;
    }
    return ACK_NONE;
}

void update_telemetry() {
    // The upper four bits are the chip's own count of lost packets, which stops at 15.
    const uint8_t lost = NRF24L01_ReadReg(NRF24L01_08_OBSERVE_TX) >> 4;
    // Rewriting the channel restarts the chip's count of lost packets.
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, rf_channels[rf_channel_index]);
    lost_packet_counter += lost;
    // Nothing sent yet on the first call: no quality to report.
    if (packet_counter) {
        // A percentage since the data phase began: 5 lost of 200 sent gives 100 - 500 / 200 = 98.
        // The signed 64-bit type keeps the product from overflowing and lets a negative result be
        // clamped to 0.
        const int64_t quality = 100 - int64_t{lost_packet_counter} * 100 / packet_counter;
        Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = static_cast<int32_t>(quality < 0 ? 0 : quality);
        TELEMETRY_SetUpdated(TELEM_DSM_FLOG_FRAMELOSS);
    }
    // The last payload held, decoded again on every call.
    INAV_UpdateTelemetry(ackPayload);
}

uint16_t inav_callback() {
    switch (phase) {
        case BIND_START:
            phase = BINDING;
            bind_counter = BIND_PACKETS;
            bind_acked = false;
            return 1;
        case BINDING:
            // Binding ends after at most BIND_PACKETS packets, acknowledged or not.
            if (bind_counter == 0) {
                set_data_phase();
                PROTOCOL_SetBindState(0);
                return 4000;
            }
            if (packet_ack() == ACK_PAYLOAD) bind_acked = true;
            if (bind_acked) {
                // An acknowledgement skips the remaining bind packets, and the next call, 4 ms
                // later, enters the data phase.
                bind_counter = 0;
            } else {
                send_packet(true);
                bind_counter--;
            }
            return 4000;
        default:
            // The lost count has to be read before send_packet, whose channel write resets it. The
            // payload decoded here is the one stored by an earlier call.
            update_telemetry();
            packet_ack();
            send_packet(false);
            return 4000;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    ackPayloadSize = 0;
    // The data phase decodes this buffer even before a first acknowledgement has arrived, so it
    // must not hold a payload from an earlier run.
    std::memset(ackPayload, 0, sizeof ackPayload);
    // Comes before any call to set_data_phase, which loads the address and first hop channel
    // prepared here. The chip set-up follows because it would otherwise put the bind address and
    // channel back.
    inav_init(bind);
    init_nrf24l01();
    if (bind) {
        phase = BIND_START;
        PROTOCOL_SetBindState(17);
    } else {
        set_data_phase();
        PROTOCOL_SetBindState(0);
    }
    CLOCK_StartTimer(500, inav_callback);
}

}  // namespace

constexpr ProtoDesc INAV_Desc = {
    .max_channels = RC_CHANNELS,
    .default_channels = RC_CHANNELS,
    .options = inav_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .telemetry = ProtoRule::OptionIs,
    .telemetry_option = {OPT_TELEMETRY, 0},
    .telemetry_kind = TELEM_DSM,
    .id = ProtoIdKind::None,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t INAV_Cmds(ProtoCommand cmd) { return PROTO_Command(INAV_Desc, cmd); }
