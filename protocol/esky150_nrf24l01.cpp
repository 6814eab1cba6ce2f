// The ESky 150 helicopter receivers on the nRF24L01: a bind series at the
// address "sstc" on channel 1, then data alternating between two channels 40
// apart derived from the identifier. Entry point ESKY150_Cmds
// (protocol/interface.h).
#include <cstring>

#include "hal/clock.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_groups.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 7;
constexpr uint8_t PACKET_SIZE = 15;
constexpr uint8_t ADDR_LEN = 4;
constexpr uint8_t u1_rx_addr[ADDR_LEN] = {0x73, 0x73, 0x74, 0x63};  // "sstc"

const char* const esky2_opts[] = {"Re-bind", "No", "Yes", nullptr, nullptr};

// The power last written to the chip, so build_data touches the chip only when the model's setting
// changes.
uint8_t tx_power;

// 1000..2000, centre 1500.
uint16_t channel_value(int ch) {
    // The clamp matters to the packing: 2000 is 0x7D0, so the upper nibble of the high byte stays
    // free for other data.
    return static_cast<uint16_t>(PROTO_ScaleChannelClamped(Channels[ch], 1500, 500, 1000, 2000));
}

// A switch channel as two bits: 0 beyond the model's channels or below
// -50 %, 1 up to centre, 2 up to +50 %, 3 from +50 %.
uint8_t esky2_convert_2bit_channel(int ch) {
    if (ch >= Model.num_channels) return 0;
    const int32_t v = Channels[ch];
    // The limits belong to the upper step: exactly -5000 gives 1, 0 gives 2 and 5000 gives 3.
    if (v < -5000) return 0;
    if (v < 0) return 1;
    if (v < 5000) return 2;
    return 3;
}

// The new address is sent twice, around the bind address. The last three bytes are zero, so unlike
// a data packet this one carries no checksum.
void build_bind(uint8_t* packet) {
    const Nrf24GroupState& st = NRF24GROUP_State();
    std::memcpy(packet, st.addr, ADDR_LEN);
    std::memcpy(packet + 4, u1_rx_addr, ADDR_LEN);
    std::memcpy(packet + 8, st.addr, ADDR_LEN);
    std::memset(packet + 12, 0, PACKET_SIZE - 12);
}

void build_data(uint8_t* packet) {
    if (tx_power != static_cast<uint8_t>(Model.tx_power)) {
        tx_power = static_cast<uint8_t>(Model.tx_power);
        NRF24L01_SetPower(tx_power);
    }
    const Nrf24GroupState& st = NRF24GROUP_State();
    // Subtracting from 3000 mirrors a channel about 1500: 1200 becomes 1800, and the range stays
    // 1000..2000.
    const uint16_t t = channel_value(0), a = 3000 - channel_value(1), e = channel_value(2),
                   r = 3000 - channel_value(3), c6 = channel_value(5);
    const uint8_t s5 = esky2_convert_2bit_channel(4), s7 = esky2_convert_2bit_channel(6);
    packet[0] = st.hops[0];
    packet[1] = st.hops[1];
    // With s5 = 3, s7 = 1 and t = 1500 (0x5DC), this byte is 0xC0 | 0x10 | 0x05 = 0xD5 and the
    // next 0xDC.
    packet[2] = static_cast<uint8_t>(s5 << 6 | s7 << 4 | t >> 8);
    packet[3] = static_cast<uint8_t>(t);
    // Channel 6 has no bytes of its own: its three nibbles ride in the upper halves of bytes 4, 6
    // and 8, highest first. 1500 (0x5DC) is spread as 5, D and C.
    packet[4] = static_cast<uint8_t>(((c6 >> 8) & 0x0F) << 4 | a >> 8);
    packet[5] = static_cast<uint8_t>(a);
    packet[6] = static_cast<uint8_t>(((c6 >> 4) & 0x0F) << 4 | e >> 8);
    packet[7] = static_cast<uint8_t>(e);
    packet[8] = static_cast<uint8_t>((c6 & 0x0F) << 4 | r >> 8);
    packet[9] = static_cast<uint8_t>(r);
    std::memset(packet + 10, 0, 4);
    // Sums the 14 bytes before it, so it has to follow every other write.
    packet[14] = PROTO_Sum8(std::span<const uint8_t>(packet, 14));
}

constexpr Nrf24GroupDesc groups = {
    .packet_len = PACKET_SIZE,
    .addr_len = ADDR_LEN,
    .bind_addr = u1_rx_addr,
    .bind_channel = 1,
    .bind_repeats = 5,
    .bind_period = 2000,
    .enter_bind = nullptr,
    .build_bind = build_bind,
    .enter_data = nullptr,
    .build_data = build_data,
    .repeat = nullptr,
};

void esky2_init(Nrf24GroupState& st) {
    PROTO_IdBytesMsbFirst(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4),
                          std::span<uint8_t>(st.addr, ADDR_LEN));
    // The address is stored highest byte first but read here lowest first, so the remainder is
    // that of the byte-swapped identifier. Address bytes 0x12 0x34 0x56 0x78 give 0x78563412,
    // remainder 23 and channels 25 and 65. The first channel lies in 2..38, the second in 42..78.
    const uint32_t le = uint32_t{st.addr[0]} | uint32_t{st.addr[1]} << 8 | uint32_t{st.addr[2]} << 16 |
                        uint32_t{st.addr[3]} << 24;
    const auto a = static_cast<uint8_t>(le % 37);
    st.hops[0] = static_cast<uint8_t>(a + 2);
    st.hops[1] = static_cast<uint8_t>(a + 42);
    st.hop_count = 2;
    st.group = 1;
    st.period = 4800;

    NRF24L01_Initialize();
    // Two-byte CRC with the chip still powered down; the last write, 0x0E, adds the power-up bit
    // once the setup is complete.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    // The value 2 selects four-byte addresses and must agree with ADDR_LEN.
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x02);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetPower(static_cast<uint8_t>(Model.tx_power));
    NRF24L01_SetBitrate(NRF24L01_BR_2M);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, PACKET_SIZE);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, u1_rx_addr, ADDR_LEN);
    // On the plain nRF24L01 this command unlocks DYNPD and FEATURE, so it must precede the two
    // writes below.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x01);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x07);
    tx_power = static_cast<uint8_t>(Model.tx_power);
    NRF24L01_SetPower(tx_power);
    NRF24L01_FlushTx();
    NRF24L01_SetTxRxMode(MODE_TX);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

// The reset comes first because esky2_init then fills that same group state with address, channels
// and period, all needed before sending begins.
void esky2_start_tx(bool bind) {
    NRF24GROUP_Reset(groups);
    esky2_init(NRF24GROUP_State());
    NRF24GROUP_Begin(bind, 10, 10000);
}
}  // namespace

// Binding at start depends on the model: option 0, "Re-bind", must be at value 1, "Yes".
constexpr ProtoDesc ESKY150_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = 4,
    .options = esky2_opts,
    .autobind = ProtoRule::Never,
    .init_binds = ProtoRule::OptionIs,
    .init_bind_option = {0, 1},
    .telemetry = ProtoRule::Never,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = esky2_start_tx,
};

intptr_t ESKY150_Cmds(ProtoCommand cmd) { return PROTO_Command(ESKY150_Desc, cmd); }
