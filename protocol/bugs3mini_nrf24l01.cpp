// Bugs 3 Mini and Bugs 3H quadcopters through the XN297 emulation: 24-byte
// packets, each followed by a listen window for the receiver's short answer.
// Binding, on request only, learns the receiver's identifier into the "RX Id"
// option; the data address is computed from it. Throttle stays at zero until
// the arm switch is turned on after the start.
#include <cstring>

#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/bitpack.h"
#include "protocol/bugs3mini_telemetry.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 24;
constexpr uint8_t BIND_ANSWER_SIZE = 16;
constexpr uint8_t B3M_CHANNELS = 10;
constexpr uint8_t NUM_HOPS = 15;
constexpr uint8_t CHECK_SEED = 0x6D;

enum Option : int { OPT_FORMAT = 0, OPT_RX_ID = 1 };
enum Phase : uint8_t { BIND, BIND_LISTEN, DATA, DATA_LISTEN };

const char* const bugs3mini_opts[] = {
    "Format", "Bugs3 Mini", "Bugs 3H", nullptr, "RX Id", "-32768", "32767", "1", nullptr, nullptr,
};

constexpr uint8_t bind_chans[NUM_HOPS] = {26, 35, 44, 53, 62, 23, 32, 41, 50, 59, 20, 29, 38, 47, 56};

// One transmitter identity: txid goes into bytes 1-3 of the packets, tx_hash into the data
// address, and rf_chans are the data hops. The parts belong together, so an entry is chosen as a
// whole.
struct TxRfMap {
    uint8_t txid[3];
    uint8_t tx_hash;
    uint8_t rf_chans[NUM_HOPS];
};
constexpr TxRfMap tx_rf_map[4] = {
    {{0xA8, 0xE6, 0x32}, 0x6C, {34, 47, 58, 20, 32, 45, 56, 24, 38, 50, 17, 29, 41, 53, 23}},
    {{0xDD, 0xAB, 0xFD}, 0x9E, {61, 52, 43, 34, 25, 64, 55, 46, 37, 28, 58, 49, 40, 31, 22}},
    {{0x90, 0x9E, 0x4A}, 0x3D, {18, 32, 47, 26, 40, 56, 20, 35, 50, 28, 44, 59, 23, 38, 52}},
    {{0x20, 0x28, 0xBA}, 0xB3, {19, 37, 55, 31, 49, 23, 40, 58, 28, 46, 34, 51, 25, 43, 61}},
};

// The last two data address bytes, high byte first, one entry for each run searched in
// make_address.
constexpr uint16_t end_tails[23] = {0x2D9E, 0x95A4, 0x9C5C, 0xB4A6, 0xA9CE, 0x562B, 0x3E73, 0xB895,
                                    0x6A82, 0x9437, 0x3D5A, 0x4BB2, 0x6949, 0xC224, 0x6B3D, 0x23C6,
                                    0x9EA3, 0xA498, 0x5C9E, 0xA652, 0xCE76, 0x2B4B, 0x733A};
constexpr uint8_t bind_address[5] = {'m', 'j', 'x', 'R', 'C'};

// Serves for sending and for reading answers. Byte 12 is also carried over, since build_packet
// derives the next toggle bit from it.
uint8_t packet[PACKET_SIZE];
uint8_t phase;
uint8_t current_chan;
uint8_t rx_tx_addr[5];
const TxRfMap* tx_map = &tx_rf_map[0];
uint8_t tx_power;
ProtoArming arming{0x40, 0x20, 0x20, false, false};

Bugs3MiniFormat format() {
    return Model.protocol_opts[OPT_FORMAT] == 1 ? Bugs3MiniFormat::H3 : Bugs3MiniFormat::Mini;
}

// The two lowest bits of the state pick one of the four entries, so the index stays in range.
void initialize_txid() { tx_map = &tx_rf_map[PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4) & 3]; }

// Derives the data address from the "RX Id" option and the chosen identity, so initialize_txid
// must have run. Option 0x0102 gives 0x01, the hash, 0x02, then 0xB4, 0xA6 from entry 3.
void make_address() {
    const uint16_t r = static_cast<uint16_t>(Model.protocol_opts[OPT_RX_ID]);
    const uint8_t h = static_cast<uint8_t>(r >> 8), l = static_cast<uint8_t>(r);
    // Bytes 0x00 and 0xFF are replaced in the address only; the search below still uses the
    // original h and l.
    rx_tx_addr[0] = (h == 0x00 || h == 0xFF) ? 0x52 : h;
    rx_tx_addr[1] = tx_map->tx_hash;
    rx_tx_addr[2] = (l == 0x00 || l == 0xFF) ? 0x66 : l;
    // The tail depends only on (h + l) modulo 256. Each i stands for a run of sums beginning at
    // start and growing by 8 and 7 in turn: run 1 is 1, 9, 16, 24. Together the 23 runs contain
    // each value from 0 to 255 exactly once, so the search finds one match for any option value.
    for (int i = 0; i < 23; i++) {
        const int start = i <= 7 ? i : (i - 7) * 16 + 7;
        const int count = i <= 6 ? 2 * (i + 1) : i <= 15 ? 16 : 2 * (23 - i);
        for (int j = 0; j < count; j++) {
            if (static_cast<uint8_t>(7 * (j >> 1) + 8 * ((j + 1) >> 1) + start - h) == l) {
                rx_tx_addr[3] = static_cast<uint8_t>(end_tails[i] >> 8);
                rx_tx_addr[4] = static_cast<uint8_t>(end_tails[i]);
                return;
            }
        }
    }
}

void set_addresses(const uint8_t* addr) {
    XN297_SetTXAddr(addr, 5);
    XN297_SetRXAddr(addr, 5);
}

void bugs3mini_init() {
    tx_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    // Sixteen bytes, the length of the bind answer.
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, 0x10);
    NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, 0x07);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_SetPower(tx_power);
    // Makes the registers 0x1C and 0x1D accessible, so it has to precede the two writes below.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x00);
}

int32_t scaled(int ch, int32_t a, int32_t b) { return PROTO_MapChannelClamped(Channels[ch], a, b); }
bool on(int ch) { return Channels[ch] > 0; }

// A stick value as the low-resolution byte: value / 10 + 7, its lowest bit on top.
uint8_t coarse(int32_t v) { return static_cast<uint8_t>((v / 10 + 7) | (v << 7)); }

void build_packet(bool bind) {
    // The receiver tells packets apart by bit 0x40 of byte 12, flipped each time.
    const uint8_t toggle = static_cast<uint8_t>((packet[12] ^ 0x40) & 0x40);
    // The toggle had to be taken before this, as clearing the packet wipes the old byte 12.
    std::memset(packet, 0, sizeof packet);
    std::memcpy(&packet[1], tx_map->txid, 3);
    if (bind) {
        packet[4] = 0x00;
        // The same layout as a data packet with centred sticks: 250 / 2 is 0x7D, and 0x20 is the
        // coarse form of 250.
        packet[5] = packet[6] = packet[7] = 0x7D;
        packet[8] = packet[9] = packet[10] = 0x20;
        packet[11] = 0x40;
        packet[12] = toggle;
        packet[13] = 0x60;
    } else {
        const int32_t a = scaled(0, 500, 0), e = scaled(1, 0, 500), r = scaled(3, 500, 0);
        // Throttle is held at zero until the arming switch has produced an on edge, whatever the
        // stick says.
        const int32_t t = arming.armed ? scaled(2, 0, 500) : 0;
        // Bytes 4-7 hold half of each 0..500 value; the bit lost by halving travels as the top bit
        // of bytes 8-11.
        packet[4] = static_cast<uint8_t>(t / 2);
        packet[5] = static_cast<uint8_t>(r / 2);
        packet[6] = static_cast<uint8_t>(e / 2);
        packet[7] = static_cast<uint8_t>(a / 2);
        packet[8] = coarse(a);
        packet[9] = coarse(e);
        packet[10] = coarse(r);
        packet[11] = static_cast<uint8_t>((t << 7) | 0x40);
        packet[12] = static_cast<uint8_t>(0x84 | toggle | (on(7) ? 0x01 : 0) | (on(8) ? 0x02 : 0) |
                                          (on(6) ? 0x08 : 0));
        uint8_t b13 = arming.flags;
        if (on(5)) b13 |= 0x80;
        if (on(9)) b13 |= format() == Bugs3MiniFormat::H3 ? 0x04 : 0x02;
        packet[13] = b13;
    }
    packet[0] = PROTO_Xor8(std::span<const uint8_t>(packet + 1, PACKET_SIZE - 1), CHECK_SEED);
}

// The arming update comes first because build_packet reads its flags, and the hop decision comes
// after because it tests the toggle bit just built.
void send_packet(bool bind) {
    arming.Update(Channels[4]);
    build_packet(bind);
    // Only a packet with the toggle bit clear moves to the next channel; one with the bit set
    // stays on the channel in use.
    if (!(packet[12] & 0x40)) {
        current_chan = current_chan >= NUM_HOPS - 1 ? 0 : static_cast<uint8_t>(current_chan + 1);
        NRF24L01_WriteReg(NRF24L01_05_RF_CH,
                          bind ? bind_chans[current_chan] : tx_map->rf_chans[current_chan]);
    }
    XN297_Configure(0x0E);
    // Clears the three interrupt flags, among them the received flag, so that answer_present
    // reports on the coming listen window.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    XN297_WritePayload(packet, PACKET_SIZE);
    NRF24L01_FollowPower(tx_power);
}

void listen() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_RX);
    NRF24L01_FlushRx();
    // Differs from the value used for sending in bit 0, which selects receiving.
    XN297_Configure(0x0F);
}

void to_tx() {
    NRF24L01_SetTxRxMode(MODE_OFF);
    NRF24L01_SetTxRxMode(MODE_TX);
}

bool answer_present() { return (NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_RX_DR) != 0; }

// Alternates between sending and listening. An answer is looked for at the start of the next
// sending phase, once the listen window has passed. One round lasts 2000 + 4840 = 6840, the same
// wait as after a successful bind.
uint16_t bugs3mini_callback() {
    switch (phase) {
        case BIND:
            if (answer_present()) {
                XN297_ReadPayload(packet, BIND_ANSWER_SIZE);
                // Bytes 0x9C, 0x40 are stored as -25536, which is why the option's range is
                // signed; make_address casts the value back to 0x9C40. It must be stored before
                // that call.
                Model.protocol_opts[OPT_RX_ID] = static_cast<int16_t>(packet[1] << 8 | packet[2]);
                to_tx();
                make_address();
                set_addresses(rx_tx_addr);
                PROTOCOL_SetBindState(0);
                phase = DATA;
                return 6840;
            }
            to_tx();
            send_packet(true);
            phase = BIND_LISTEN;
            return 2000;
        case DATA:
            if (answer_present()) {
                XN297_ReadPayload(packet, BUGS3MINI_ANSWER_SIZE);
                BUGS3MINI_UpdateTelemetry(std::span<const uint8_t>(packet, BUGS3MINI_ANSWER_SIZE), format());
            }
            to_tx();
            send_packet(false);
            phase = DATA_LISTEN;
            return 2000;
        default:
            // Both listen phases share this branch; the phase tells which sending phase to return
            // to.
            listen();
            phase = phase == BIND_LISTEN ? BIND : DATA;
            return 4840;
    }
}

void initialize(bool bind) {
    CLOCK_StopTimer();
    // Precedes make_address below, which takes the hash from the entry chosen here.
    initialize_txid();
    std::memset(packet, 0, sizeof packet);
    current_chan = 0;
    bugs3mini_init();
    if (bind) {
        phase = BIND;
        set_addresses(bind_address);
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        make_address();
        set_addresses(rx_tx_addr);
        phase = DATA;
    }
    arming.Reset(0x20);
    // Without this, a switch left on would register as an edge on the first packet and arm the
    // model at once.
    arming.previous = Channels[4] > 0;
    CLOCK_StartTimer(500, bugs3mini_callback);
}
}  // namespace

constexpr ProtoDesc BUGS3MINI_Desc = {
    .max_channels = B3M_CHANNELS,
    .default_channels = B3M_CHANNELS,
    .options = bugs3mini_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::Never,
    .telemetry = ProtoRule::Always,
    .telemetry_kind = TELEM_FRSKY,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t BUGS3MINI_Cmds(ProtoCommand cmd) { return PROTO_Command(BUGS3MINI_Desc, cmd); }
