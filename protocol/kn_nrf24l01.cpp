// The KN receivers (WLToys and Feilun helicopters) on the nRF24L01: a short
// bind on channel 83, then each data packet sent several times on one of
// four hop channels. Entry point KN_Cmds (protocol/interface.h).
#include <cstring>

#include "hal/serial_bus.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24_groups.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 11;
constexpr uint8_t PACKET_SIZE = 16;
constexpr uint8_t BIND_CHANNEL = 83;
constexpr uint16_t BIND_COUNT = 5;
constexpr uint8_t bind_addr[5] = {'K', 'N', 'D', 'Z', 'K'};

// Values index Model.protocol_opts and must keep the order of the options in kn_opts.
enum Option : int { OPT_REBIND = 0, OPT_1MBPS = 1, OPT_FORMAT = 2, OPT_DYNTRIM = 3 };
enum Format : int16_t { WLTOYS = 0, FEILUN = 1 };

// clang-format off
const char* const kn_opts[] = {
    "Re-bind", "No", "Yes",    nullptr, "1Mbps", "No",     "Yes", nullptr, "Format",
    "WLToys",  "Feilun", nullptr, "DynTrim", "Off", "On", nullptr, nullptr,
};
// clang-format on

uint8_t tx_addr[5];
uint8_t hopping_channels[4];
uint8_t tx_power;

bool option(Option o) { return Model.protocol_opts[o] == 1; }
bool feilun() { return Model.protocol_opts[OPT_FORMAT] == FEILUN; }

// 1..1023, centre 512.
uint16_t stick(int ch) {
    const int32_t v = PROTO_Clamp(static_cast<int16_t>(Channels[ch]), CHAN_MIN_VALUE, CHAN_MAX_VALUE);
    // Division truncates toward zero, so travel is symmetric about 512: 5000 gives 767 and -5000
    // gives 257.
    return static_cast<uint16_t>(v * 511 / 10000 + 512);
}
// 1..199, centre 100; limited first so an over-travelled channel cannot wrap.
uint8_t aux(int ch) {
    const int32_t v = PROTO_Clamp(Channels[ch], CHAN_MIN_VALUE, CHAN_MAX_VALUE);
    // Dividing by 101 keeps the ends inside the range: 10000 / 101 is 99, giving 199 and 1 rather
    // than 200 and 0.
    return static_cast<uint8_t>(v / 101 + 100);
}

// Never 0, so the search in calculate_tx_addr changes its sum on each pass.
uint8_t step_byte(uint32_t x) { return static_cast<uint8_t>(x % 40 + 1); }
uint32_t next(uint32_t x) { return x * 0xB2C54A2Fu - 0x52FE69A0u; }

// Derives the address from the first four serial bytes, so the same chip, fixed id and format give
// the same address at each start and a bound receiver keeps matching. A zero fixed id is skipped,
// since multiplying by it would wipe out the serial.
void calculate_tx_addr() {
    uint8_t serial[12] = {};
    MCU_SerialNumber(serial, sizeof serial);
    uint32_t x = uint32_t{serial[0]} | uint32_t{serial[1]} << 8 | uint32_t{serial[2]} << 16 |
                 uint32_t{serial[3]} << 24;
    if (Model.fixed_id) x *= static_cast<uint32_t>(Model.fixed_id);
    for (int i = 0; i < 8; i++) x = next(x);
    if (!feilun()) {
        PROTO_IdBytesLsbFirst(x, std::span<uint8_t>(tx_addr, 4));
    } else {
        tx_addr[0] = static_cast<uint8_t>(x);
        tx_addr[1] = step_byte(x);
        x = next(x);
        tx_addr[2] = (tx_addr[0] + tx_addr[1] > 255) ? 0 : step_byte(x);
        const unsigned first3 = unsigned{tx_addr[0]} + tx_addr[1] + tx_addr[2];
        // Taken from the same x as a nonzero third byte, so equal to it. With first bytes 100, 21
        // and 30, the fourth byte grows 30, 60, 90, 120 until 151 + 120 = 271 passes 256.
        const uint8_t s = step_byte(x);
        tx_addr[3] = 0;
        // For rare addresses no multiple of s brings the sum above 256; after
        // one full round of the byte the value that comes closest is used.
        int n = 0;
        while (first3 + tx_addr[3] <= 256) {
            if (++n > 256) {
                tx_addr[3] = 255;
                break;
            }
            tx_addr[3] = static_cast<uint8_t>(tx_addr[3] + s);
        }
    }
    // Matches the last byte of bind_addr ('K'); the bind packet carries just the four bytes before
    // it.
    tx_addr[4] = 0x4B;
}

void calculate_hopping_channels() {
    if (feilun()) {
        // Wraps to 8 bits: a sum of 271 gives 15, so the hops alternate between 15 and 47.
        const uint8_t c = static_cast<uint8_t>(tx_addr[0] + tx_addr[1] + tx_addr[2] + tx_addr[3]);
        hopping_channels[0] = hopping_channels[2] = c;
        hopping_channels[1] = hopping_channels[3] = static_cast<uint8_t>(c + 32);
        return;
    }
    uint32_t y = uint32_t{tx_addr[0]} | uint32_t{tx_addr[1]} << 8 | uint32_t{tx_addr[2]} << 16 |
                 uint32_t{tx_addr[3]} << 24;
    int n = 0;
    while (n < 4) {
        y = PROTO_Lcg(y);
        const uint8_t c = static_cast<uint8_t>((y >> 8) % 73 + 1);
        // Rejects a candidate equal or adjacent to one already chosen: 20 rules out 19, 20 and 21.
        // Drawing repeats until four are accepted.
        bool near = false;
        for (int i = 0; i < n; i++)
            if (hopping_channels[i] + 1 >= c && hopping_channels[i] <= c + 1) near = true;
        if (!near) hopping_channels[n++] = c;
    }
}

// Tells the receiver the address, the hops and the data bitrate. Feilun sends zeros for the hops,
// which follow from the address bytes alone.
void build_bind_packet(uint8_t* packet) {
    std::memcpy(packet, bind_addr, 4);
    std::memcpy(&packet[4], tx_addr, 4);
    if (feilun())
        std::memset(&packet[8], 0, 4);
    else
        std::memcpy(&packet[8], hopping_channels, 4);
    packet[12] = packet[13] = packet[14] = 0;
    packet[15] = option(OPT_1MBPS) ? 1 : 0;
}

void put_stick(uint8_t* packet, int at, int ch) {
    const uint16_t v = stick(ch);
    packet[at] = static_cast<uint8_t>(v >> 8);
    packet[at + 1] = static_cast<uint8_t>(v);
}

// The send count and hop index of the group, for the receiver to line up.
void set_group_byte(uint8_t* packet) {
    const Nrf24GroupState& st = NRF24GROUP_State();
    // The send count goes into bits 5 to 7 and the hop index starts at bit 2: sent 3 with hop 2
    // gives 0x68. This is also the repeat hook, so a resent packet can change this byte alone.
    packet[13] = feilun() ? 0 : static_cast<uint8_t>(st.sent << 5 | st.hop_idx << 2);
}

void build_data_packet(uint8_t* packet) {
    if (tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
    for (int ch = 0; ch < 4; ch++) put_stick(packet, 2 * ch, ch);
    packet[8] = aux(8);
    // With DynTrim on, bytes 9 to 11 repeat stick channels 1 to 3 at aux resolution; otherwise
    // they hold two extra channels and a fixed centre.
    if (option(OPT_DYNTRIM)) {
        packet[9] = aux(1);
        packet[10] = aux(2);
        packet[11] = aux(3);
    } else {
        packet[9] = aux(9);
        packet[10] = aux(10);
        packet[11] = 100;
    }
    packet[12] = static_cast<uint8_t>((Channels[4] > 0 ? 0x01 : 0) | (Channels[5] > 0 ? 0x02 : 0) |
                                      (Channels[6] > 0 ? 0x04 : 0) | (Channels[7] > 0 ? 0x40 : 0));
    set_group_byte(packet);
    packet[14] = packet[15] = 0;
}

void enter_bind() { NRF24L01_SetBitrate(NRF24L01_BR_1M); }
// Must agree with byte 15 of the bind packet, which announces the same option.
void enter_data() { NRF24L01_SetBitrate(option(OPT_1MBPS) ? NRF24L01_BR_1M : NRF24L01_BR_250K); }

constexpr Nrf24GroupDesc groups = {
    .packet_len = PACKET_SIZE,
    .addr_len = 5,
    .bind_addr = bind_addr,
    .bind_channel = BIND_CHANNEL,
    .bind_repeats = BIND_COUNT,
    .bind_period = 1000,
    .enter_bind = enter_bind,
    .build_bind = build_bind_packet,
    .enter_data = enter_data,
    .build_data = build_data_packet,
    .repeat = set_group_byte,
};

void chip_setup() {
    calculate_tx_addr();
    calculate_hopping_channels();
    NRF24L01_Initialize();
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, 32);
    // On the nRF24L01 this command unlocks the DYNPD and FEATURE registers written next.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x01);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x04);
    tx_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_SetPower(tx_power);
    NRF24L01_FlushTx();
    NRF24L01_SetTxRxMode(MODE_TX);
    // Sets the power-up bit last, once the other registers are in place.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

void initialize(bool bind) {
    NRF24GROUP_Reset(groups);
    Nrf24GroupState& st = NRF24GROUP_State();
    st.period = feilun() ? 1200 : 2000;
    st.group = feilun() ? 8 : 5;
    // chip_setup fills tx_addr and hopping_channels, so it must run before they are copied into
    // the group state.
    chip_setup();
    std::memcpy(st.addr, tx_addr, sizeof tx_addr);
    std::memcpy(st.hops, hopping_channels, sizeof hopping_channels);
    st.hop_count = 4;
    NRF24GROUP_Begin(bind, BIND_COUNT * 1000 / 1000, 10000);
}
}  // namespace

// Binding at start depends on option OPT_REBIND holding 1, the index of "Yes" in kn_opts.
constexpr ProtoDesc KN_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .options = kn_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::OptionIs,
    .init_bind_option = {OPT_REBIND, 1},
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t KN_Cmds(ProtoCommand cmd) { return PROTO_Command(KN_Desc, cmd); }
