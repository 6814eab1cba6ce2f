// LOLI 8-channel receivers on the plain nRF24L01 at 250 kbit/s: 11-byte
// packets, each channel packet followed by a receive window for the
// receiver's telemetry. The receiver's outputs are configured from the
// transmitter (servo, switch, PWM, PPM, SBUS), and its failsafe positions are
// sent whenever they change. Binding, on request only, ends when the receiver
// answers "OK".
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/loli_telemetry.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr uint8_t LOLI_CHANNELS = 8;
constexpr uint8_t NUM_HOPS = 5;
constexpr uint8_t BIND_CHANNEL = 33;
// The number of packets depends on where count is tested: RX_CONFIG tests it after the increment
// and sends 10, FS_CONFIG before it and sends 11.
constexpr uint8_t BURST = 9;        // a burst ends once count passes this
constexpr uint8_t BIND_WAITS = 50;  // waits for "OK" before the bind packet again

enum Phase : uint8_t { BIND, BIND_LISTEN, BIND_WAIT, DATA, DATA_LISTEN, RX_CONFIG, FS_CONFIG };
// Each value is a position in that channel's list in loli_opts, so 2 is PWM on channels 1, 2 and 7
// but SBUS on channel 5. Reordering a list changes what send_rx_config sends.
enum Output : int16_t { SERVO = 0, SW = 1, PWM = 2, PPM = 3, SBUS = 2 };

// clang-format off
const char* const loli_opts[] = {
    "Chan 1", "Servo", "SW", "PWM", "PPM", nullptr,
    "Chan 2", "Servo", "SW", "PWM", nullptr,
    "Chan 3", "Servo", "SW", nullptr,
    "Chan 4", "Servo", "SW", nullptr,
    "Chan 5", "Servo", "SW", "SBUS", nullptr,
    "Chan 6", "Servo", "SW", nullptr,
    "Chan 7", "Servo", "SW", "PWM", nullptr,
    "Chan 8", "Servo", "SW", nullptr,
    nullptr,
};
// clang-format on

constexpr uint8_t bind_address[5] = {0x4C, 0x4F, 0x56, 0x45, 0x21};  // "LOVE!"

// One buffer for both directions: received() overwrites it, so a reply has to be used before the
// next packet is built.
uint8_t packet[LOLI_PACKET_SIZE];
uint8_t phase;
uint8_t tx_power;
uint8_t hopping_frequency[NUM_HOPS];
uint8_t hopping_frequency_no;
uint8_t rx_tx_addr[5];
uint8_t count;
volatile uint8_t rxConfigChanged;  // set from the screen, cleared by the callback
uint16_t fs_config;

int16_t output(int i) { return Model.protocol_opts[i]; }

// Draws the address and the hop channels from one generator state. The receiver learns both from
// the bind packet, so a later start without binding must arrive at the same values; changing the
// order of the draws would cut off bound receivers.
void init_txid() {
    uint32_t s = PROTO_TxIdState(TXID_SEED, TXID_SERIAL | TXID_FIXED_ID, 4);
    rx_tx_addr[0] = static_cast<uint8_t>(s >> 24);
    rx_tx_addr[1] = static_cast<uint8_t>(static_cast<uint8_t>(s >> 16) % 48);
    rx_tx_addr[2] = static_cast<uint8_t>(s >> 8);
    rx_tx_addr[3] = static_cast<uint8_t>(s);
    rand32_r(&s, 0);
    rx_tx_addr[4] = static_cast<uint8_t>(s >> 24);
    for (uint8_t i = 0; i < NUM_HOPS; i++) {
        rand32_r(&s, 0);
        // Hop i lies between 17 * i and 17 * i + 17, so the five span 0 to 85. With i = 1 and a
        // remainder of 16 the sum is 33, the bind channel, and 34 is used instead.
        const uint8_t ch = static_cast<uint8_t>(17 * i + s % 18);
        hopping_frequency[i] = ch == BIND_CHANNEL ? BIND_CHANNEL + 1 : ch;
    }
}

void set_address(const uint8_t* addr) {
    // Pipe 0 listens on the same address that is sent to, because the receiver's replies come back
    // on it.
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
}

void init_RF() {
    NRF24L01_Initialize();
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, LOLI_PACKET_SIZE);
    NRF24L01_SetBitrate(NRF24L01_BR_250K);
    tx_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_SetPower(tx_power);
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0A);  // one-byte CRC, powered, transmit
}

// Tunes (the bind channel, else the next hop), clears STATUS and writes.
void write_packet(bool bind) {
    uint8_t ch = BIND_CHANNEL;
    if (!bind) {
        // The index moves before it is used, so the first hop after a start is entry 1. Failsafe
        // and configuration packets take a hop too; bind packets leave the index alone.
        hopping_frequency_no =
            hopping_frequency_no >= NUM_HOPS - 1 ? 0 : static_cast<uint8_t>(hopping_frequency_no + 1);
        ch = hopping_frequency[hopping_frequency_no];
    }
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, ch);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, LOLI_PACKET_SIZE);
}

// Eight values of 0..1023 into bytes 1-10, most significant bit first.
void pack8(const uint16_t (&v)[8]) {
    PROTO_Pack10x4Msb(std::span<const uint16_t, 4>(v, 4), std::span<uint8_t, 5>(packet + 1, 5));
    PROTO_Pack10x4Msb(std::span<const uint16_t, 4>(v + 4, 4), std::span<uint8_t, 5>(packet + 6, 5));
}

void send_packet(bool bind) {
    if (bind) {
        // The failsafe packet also starts with 0xA0; this one differs in going out on the bind
        // channel and the bind address.
        packet[0] = 0xA0;
        std::memcpy(&packet[1], hopping_frequency, NUM_HOPS);
        std::memcpy(&packet[6], rx_tx_addr, 5);
    } else {
        packet[0] = 0xA1;
        uint16_t v[8];
        for (int i = 0; i < 8; i++)
            v[i] = static_cast<uint16_t>(PROTO_MapChannelClamped(Channels[i], 0, 1023));
        pack8(v);
    }
    write_packet(bind);
    NRF24L01_FollowPower(tx_power);
}

// Failsafe positions of every output, enabled or not.
void send_fs_config() {
    packet[0] = 0xA0;
    uint16_t v[8];
    for (int i = 0; i < 8; i++) {
        const int32_t fs = PROTO_Clamp(Model.limits[i].failsafe, -100, 100);
        // -100 gives 0, 0 gives 100 * 1023 / 200 = 511 and 100 gives 1023, the same range as the
        // channel packets.
        v[i] = static_cast<uint16_t>((fs + 100) * 1023 / 200);
    }
    pack8(v);
    write_packet(false);
}

// Bytes 3-10 go out as the buffer holds them.
void send_rx_config() {
    packet[0] = 0xA2;
    uint8_t b1 = output(0) == PPM ? 0x80 : output(0) == PWM ? 0x08 : 0x00;
    if (output(1) == PWM) b1 |= 0x04;
    if (output(4) == SBUS) b1 |= 0x40;
    if (output(6) == PWM) b1 |= 0x02;
    packet[1] = b1;
    uint8_t b2 = 0;
    // Channel 1 is the top bit: a switch on channel 3 sets 0x80 >> 2 = 0x20. A servo output sets
    // no bit in either byte.
    for (int i = 0; i < 8; i++)
        if (output(i) == SW) b2 |= static_cast<uint8_t>(0x80 >> i);
    packet[2] = b2;
    write_packet(false);
}

// Stores the new CRC as it reports a change, so a change is reported once and the caller has to
// start the burst right away.
bool fsConfigChanged() {
    uint8_t fs[8];
    for (int i = 0; i < 8; i++) fs[i] = static_cast<uint8_t>(Model.limits[i].failsafe);
    const uint16_t crc = PROTO_Crc16(CRC16_PLAIN, fs);
    if (crc == fs_config) return false;
    fs_config = crc;
    return true;
}

void rx_switch() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_FlushRx();
    NRF24L01_SetTxRxMode(MODE_RX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x3B);
}

void tx_switch() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0A);
}

bool received() {
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR)) return false;
    NRF24L01_ReadPacket(packet, LOLI_PACKET_SIZE);
    return true;
}

// Runs one phase per call and returns the microseconds until the next. Binding goes round BIND,
// BIND_LISTEN and BIND_WAIT until the answer comes; after that DATA and DATA_LISTEN alternate, and
// DATA branches off into a burst when a configuration is due.
uint16_t LOLI_callback() {
    switch (phase) {
        case BIND:
            tx_switch();
            send_packet(true);
            phase = BIND_LISTEN;
            // Lets the packet leave before the switch to receive: preamble, address, payload and
            // CRC are 18 bytes, about 576 microseconds at 250 kbit/s.
            return 2000;
        case BIND_LISTEN:
            rx_switch();
            count = 0;
            phase = BIND_WAIT;
            return 1;
        case BIND_WAIT:
            if (received() && packet[0] == 'O' && packet[1] == 'K') {
                set_address(rx_tx_addr);
                PROTOCOL_SetBindState(0);
                // Clears out what is left of the answer, since the next call runs DATA, which
                // would read a waiting packet as telemetry.
                NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
                NRF24L01_FlushRx();
                phase = DATA;
                return 1;
            }
            if (++count > BIND_WAITS) phase = BIND;
            return 1000;
        case DATA:
            // Has to come before anything is sent, because the next packet is built in the same
            // buffer.
            if (received()) LOLI_UpdateTelemetry(packet);
            tx_switch();
            // When both configurations are due the failsafe burst goes first; rxConfigChanged
            // stays set and is served on the next pass through DATA.
            if (fsConfigChanged()) {
                count = 0;
                phase = FS_CONFIG;
                return 1;
            }
            if (rxConfigChanged) {
                // Cleared before the burst, so a change made on the screen while it runs sets the
                // flag again and brings another burst.
                rxConfigChanged = 0;
                count = 0;
                phase = RX_CONFIG;
                return 1;
            }
            send_packet(false);
            phase = DATA_LISTEN;
            return 2000;
        case DATA_LISTEN:
            rx_switch();
            phase = DATA;
            return 18000;
        case RX_CONFIG:
            send_rx_config();
            if (++count > BURST) phase = DATA;
            return 20000;
        case FS_CONFIG:
            send_fs_config();
            if (count > BURST) phase = DATA;
            count++;
            return 20000;
        default: return 1;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    init_txid();
    init_RF();
    fs_config = 0;
    // Makes DATA send the output configuration once after every start.
    rxConfigChanged = 1;
    hopping_frequency_no = 0;
    if (bind) {
        phase = BIND;
        set_address(bind_address);
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        set_address(rx_tx_addr);
        phase = DATA;
    }
    CLOCK_StartTimer(500, LOLI_callback);
}
}  // namespace

constexpr ProtoDesc LOLI_Desc = {
    .max_channels = LOLI_CHANNELS,
    .default_channels = LOLI_CHANNELS,
    .options = loli_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

// Changed options need no restart: the flag makes a later DATA call send the new output
// configuration.
intptr_t LOLI_Cmds(ProtoCommand cmd) {
    if (cmd == CMD_SET_OPTIONS) {
        rxConfigChanged = 1;
        return 0;
    }
    return PROTO_Command(LOLI_Desc, cmd);
}
