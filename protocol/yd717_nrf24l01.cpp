// The YD717 family of quadcopters (five formats) on the plain nRF24L01, one
// fixed channel, optionally with the chip's automatic acknowledgement: then
// it first tries data at its own address and binds only when the receiver
// does not answer; without it every start sends five bind packets first.
#include <cstring>
#include <span>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
// Sends one packet per timer callback and lets a small state machine choose between bind and data
// packets. The initialiser derives the address, sets up the chip and arms the timer; from then on
// the callback checks how the last packet ended, builds the next from the model's channels and
// queues it. Packet buffer, address, phase and counters are shared file-level state, so only one
// instance can run, and the address must be filled before the chip is set up.
constexpr int MAX_CHANNELS = 9;
constexpr uint8_t MAX_PACKET = 9;
constexpr uint16_t BIND_PACKETS = 5;
constexpr uint16_t PERIOD = 1000;
constexpr uint16_t PENDING_DELAY = 500;
constexpr uint8_t RF_CHANNEL = 60;

enum Option : int { OPT_FORMAT = 0, OPT_NO_ACK = 1 };
enum Format : int16_t { FMT_YD717 = 0, FMT_SKY_WALKER, FMT_XINXUN, FMT_NI_HUI, FMT_SYMAX4 };
enum Phase : uint8_t { START, BINDING, WAIT_FIRST_ACK, DATA };
enum Ack : uint8_t { ACK_PENDING, ACK_RECEIVED, ACK_LOST };

// A label, its values and a nullptr for each option. The position of a value is what the model
// stores, so the formats must stay in the order of Format, and "Yes" is 0, which use_ack() tests
// for.
const char* const yd717_opts[] = {"Format", "YD717",     "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4",
                                  nullptr,  "USE A.ACK", "Yes",      "No",     nullptr,  nullptr};

uint8_t packet[MAX_PACKET];
uint8_t rx_tx_addr[5];
// Bind packets still to send after the one sent by start_binding().
uint16_t counter;
uint32_t packet_counter;
// Power last given to the chip, so send_packet() writes it only when the model's setting changes.
uint8_t tx_power;
uint8_t throttle, rudder, elevator, aileron;
uint8_t rudder_trim, elevator_trim, aileron_trim;
uint8_t flags;
uint8_t phase;

int16_t format() { return Model.protocol_opts[OPT_FORMAT]; }
bool use_ack() { return Model.protocol_opts[OPT_NO_ACK] == 0; }
// Every format but the first carries a checksum byte.
uint8_t packet_len() { return format() == FMT_YD717 ? 8 : 9; }

uint8_t channel_byte(int ch) {
    return PROTO_StickByte(PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)));
}
bool switch_on(int ch) { return PROTO_ChannelOrZero(ch, PROTO_NumChannels(MAX_CHANNELS)) > 0; }

void read_controls() {
    const bool xinxun = format() == FMT_XINXUN;
    throttle = channel_byte(2);
    rudder = xinxun ? channel_byte(3) : static_cast<uint8_t>(255 - channel_byte(3));
    elevator = channel_byte(1);
    aileron = static_cast<uint8_t>(255 - channel_byte(0));
    // Both branches give the same trim for the same stick: a channel byte of 200 makes rudder 200
    // and trim 55 >> 1 = 27 for XinXun, and rudder 55 and trim 27 for the others.
    rudder_trim = xinxun ? static_cast<uint8_t>((255 - rudder) >> 1) : static_cast<uint8_t>(rudder >> 1);
    elevator_trim = elevator >> 1;
    aileron_trim = aileron >> 1;
    struct Bit {
        int ch;
        uint8_t bits;
    };
    // Channel index and the flag bits it drives. The bits don't overlap, so each switch sets or
    // clears its own and leaves the rest of flags alone.
    static constexpr Bit switches[] = {{4, 0x0F}, {5, 0x80}, {6, 0x40}, {7, 0x20}, {8, 0x10}};
    for (const auto& s : switches) {
        if (switch_on(s.ch))
            flags |= s.bits;
        else
            flags &= static_cast<uint8_t>(~s.bits);
    }
}

void build(bool bind) {
    if (bind) {
        // Tells the receiver the first four address bytes; the fifth is a constant and isn't sent.
        std::memcpy(packet, rx_tx_addr, 4);
        packet[4] = 0x56;
        packet[5] = 0xAA;
        packet[6] = format() == FMT_NI_HUI ? 0x00 : 0x32;
        packet[7] = 0x00;
    } else {
        read_controls();
        const bool yd717 = format() == FMT_YD717;
        packet[0] = throttle;
        packet[1] = rudder;
        packet[2] = yd717 ? elevator_trim : rudder_trim;
        packet[3] = elevator;
        packet[4] = aileron;
        packet[5] = yd717 ? aileron_trim : elevator_trim;
        packet[6] = yd717 ? rudder_trim : aileron_trim;
        packet[7] = flags;
    }
    // Must come last, as it sums the eight bytes above. It is filled for every format, but
    // packet_len() leaves it out for YD717.
    packet[8] = PROTO_InvSum8(std::span<const uint8_t>(packet, 8));
}

// Pipe 0 needs the transmit address too, because the chip receives automatic acknowledgements
// there.
void set_address(const uint8_t* addr) {
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, 5);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
}

void set_bind_address() {
    uint8_t addr[5];
    const int16_t f = format();
    std::memset(addr, f == FMT_SYMAX4 ? 0x60 : f == FMT_NI_HUI ? 0x64 : 0x65, sizeof addr);
    set_address(addr);
}

// Without acknowledgement each packet counts as received, so the callback never waits and
// WAIT_FIRST_ACK passes on its next call.
Ack packet_ack() {
    if (!use_ack()) return ACK_RECEIVED;
    const uint8_t s = NRF24L01_ReadReg(NRF24L01_07_STATUS) & (NRF24L01_TX_DS | NRF24L01_MAX_RT);
    if (s & NRF24L01_TX_DS) return ACK_RECEIVED;  // sent, also when both are set
    if (s & NRF24L01_MAX_RT) return ACK_LOST;
    return ACK_PENDING;
}

void send_packet(bool bind) {
    build(bind);
    // Writing ones clears the flags of the previous packet; otherwise packet_ack() would take its
    // result for this one. The flush drops a payload that ran out of retries, which the chip keeps
    // in its FIFO.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, NRF24L01_TX_DS | NRF24L01_MAX_RT);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, packet_len());
    packet_counter++;
    if (tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
}

void start_binding() {
    set_bind_address();
    // The packet sent below isn't counted, so BINDING sends five more, six in all.
    counter = BIND_PACKETS;
    send_packet(true);
    phase = BINDING;
}

uint16_t yd717_callback() {
    switch (phase) {
        case START:
            if (use_ack()) {
                send_packet(false);
                phase = WAIT_FIRST_ACK;
            } else {
                start_binding();
            }
            break;
        case BINDING:
            // Received and lost both move on here; only a packet still in progress holds binding
            // up.
            if (packet_ack() == ACK_PENDING) return PENDING_DELAY;
            if (counter > 0) {
                send_packet(true);
                counter--;
            } else {
                set_address(rx_tx_addr);
                send_packet(false);
                phase = WAIT_FIRST_ACK;
            }
            break;
        case WAIT_FIRST_ACK:
            switch (packet_ack()) {
                case ACK_PENDING: return PENDING_DELAY;
                case ACK_RECEIVED:
                    PROTOCOL_SetBindState(0);
                    phase = DATA;
                    break;
                // Nobody answered at our own address, so binding starts over, and this repeats
                // until a data packet is acknowledged.
                case ACK_LOST: start_binding(); break;
            }
            break;
        default:
            // Once in DATA a lost packet is simply followed by fresh data; only a new start leads
            // back to binding.
            if (packet_ack() == ACK_PENDING) return PENDING_DELAY;
            send_packet(false);
            break;
    }
    return PERIOD;
}

void chip_setup() {
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0A);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, use_ack() ? 0x3F : 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    // Up to ten retries, 500 us apart, before the chip reports MAX_RT.
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x1A);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, RF_CHANNEL);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    // Pipes 2 to 5 have one address byte of their own: 0xC3 to 0xC6.
    for (uint8_t i = 0; i < 4; i++)
        NRF24L01_WriteReg(static_cast<uint8_t>(NRF24L01_0C_RX_ADDR_P2 + i), static_cast<uint8_t>(0xC3 + i));
    for (uint8_t reg = NRF24L01_11_RX_PW_P0; reg <= NRF24L01_16_RX_PW_P5; reg++) NRF24L01_WriteReg(reg, 8);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    // The plain nRF24L01 ignores writes to DYNPD and FEATURE until this command unlocks them, so
    // both are written after it.
    NRF24L01_Activate(0x73);
    NRF24L01_ReadReg(NRF24L01_1D_FEATURE);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x3F);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    set_address(rx_tx_addr);
}

void initialize(bool) {
    // Keeps the callback from running while the state and the chip are being reset.
    CLOCK_StopTimer();
    tx_power = static_cast<uint8_t>(Model.tx_power);
    PROTO_IdBytesMsbFirst(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), std::span<uint8_t>(rx_tx_addr, 4));
    rx_tx_addr[4] = 0xC1;
    packet_counter = 0;
    flags = 0;
    chip_setup();
    phase = START;
    // Binding is shown until the first acknowledged data packet clears it in the callback.
    PROTOCOL_SetBindState(0xFFFFFFFF);
    CLOCK_StartTimer(500, yd717_callback);
}
}  // namespace

constexpr ProtoDesc YD717_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 5,
    .options = yd717_opts,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t YD717_Cmds(ProtoCommand cmd) { return PROTO_Command(YD717_Desc, cmd); }
