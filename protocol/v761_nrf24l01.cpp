// V761 helicopters: XN297 with four-byte addresses at 1 Mbit/s, 8-byte
// packets ending in a checksum. One of three fixed identity sets (picked by
// the fixed ID); binding alternates between the bind address on channel 40
// and the set's own address and first channel, then data over its three.
#include <span>

#include "protocol/checksum.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24_toy_setup.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "protocol/xn297.h"

namespace {
constexpr uint8_t PACKET_SIZE = 8;
constexpr int MAX_CHANNELS = 5;
constexpr uint8_t BIND_CHANNEL = 40;
constexpr uint8_t ADDR_LEN = 4;
constexpr uint8_t bind_address[ADDR_LEN] = {0x34, 0x43, 0x10, 0x10};

struct IdentitySet {
    uint8_t address[ADDR_LEN];
    uint8_t channels[3];
};
constexpr IdentitySet identity_sets[3] = {
    {{0x6F, 0x2C, 0xB1, 0x93}, {20, 30, 75}},
    {{0xE8, 0xE4, 0x45, 0x09}, {13, 33, 68}},
    {{0xAE, 0xD1, 0x45, 0x09}, {19, 29, 74}},
};

enum Phase : uint8_t { BIND_ON_BIND_ADDRESS = 0, BIND_ON_OWN_ADDRESS = 1, DATA = 2 };

// Points into the constant table above. build() and the callback use it unchecked, so initialize()
// sets it before the skeleton starts.
const IdentitySet* identity;
uint8_t phase;
// Has two uses: the packets sent in the current bind phase, then the place in the twelve-packet
// data cycle.
uint8_t packet_count;

void chip_setup() {
    static constexpr Nrf24RegWrite regs[] = {
        {NRF24L01_01_EN_AA, 0x00},
        {NRF24L01_02_EN_RXADDR, 0x01},
        {NRF24L01_03_SETUP_AW, 0x02},
        {NRF24L01_04_SETUP_RETR, 0x00},
    };
    NRF24TOY_ChipSetup({.regs = regs, .feature = 0x01});
}

uint8_t inv_sum(const uint8_t* p, size_t n) { return PROTO_InvSum8(std::span<const uint8_t>(p, n)); }

void build(uint8_t* p, bool bind) {
    if (bind) {
        for (int i = 0; i < ADDR_LEN; i++) p[i] = identity->address[i];
        p[4] = identity->channels[1];
        p[5] = identity->channels[2];
        // The two bind phases differ in their last bytes: on the bind address the inv_sum of six
        // bytes goes out twice, on the own address a fixed 0xF0 comes first and is summed too.
        if (phase == BIND_ON_BIND_ADDRESS) {
            p[6] = inv_sum(p, 6);
            p[7] = p[6];
        } else {
            p[6] = 0xF0;
            p[7] = inv_sum(p, 7);
        }
        return;
    }
    // The first value keeps eight bits. The other three are scaled with their ends swapped and
    // halved to seven bits, 0 to 127.
    p[0] = static_cast<uint8_t>(NRF24TOY_Scale(3, 0, 255));
    p[1] = static_cast<uint8_t>(NRF24TOY_Scale(4, 255, 0) >> 1);
    p[2] = static_cast<uint8_t>(NRF24TOY_Scale(2, 255, 0) >> 1);
    p[3] = static_cast<uint8_t>(NRF24TOY_Scale(1, 255, 0) >> 1);
    // A cycle of twelve packets, three for each value of the top bits; the
    // count goes on from where binding left it.
    p[5] = static_cast<uint8_t>(((packet_count / 3) << 6) | (NRF24TOY_On(5) ? 0x0C : 0x0A));
    // Binding can leave up to 20 here. Then 20 / 3 = 6, of which the cast to a byte keeps 2 in the
    // top bits, and the count returns to 0.
    packet_count = packet_count >= 11 ? 0 : static_cast<uint8_t>(packet_count + 1);
    // Depends on the top bits of p[5], so it is set after them: counts 3 to 5 give 0x1A, the
    // others in the cycle 0x20.
    p[4] = (p[5] >> 6) == 1 ? 0x1A : 0x20;
    p[6] = 0x80;
    p[7] = inv_sum(p, 7);
}

// One bind packet on `channel` to `address`.
void send_bind(uint8_t channel, const uint8_t* address) {
    Nrf24ToyState& s = NRF24TOY_State();
    // Both bind phases use up the same counter; the test keeps it at 0 once it has run out.
    if (s.counter) s.counter--;
    packet_count++;
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, channel);
    XN297_SetTXAddr(address, ADDR_LEN);
    // build() picks its checksum layout by phase, so the callback changes phase only after this
    // send.
    NRF24TOY_SendPacket(true);
}

uint16_t v761_callback() {
    Nrf24ToyState& s = NRF24TOY_State();
    // Binding switches address after every 20 packets but ends only on the set's own address. If
    // the counter runs out on the bind address, the rest of those 20 still go out, then one
    // own-address packet ends it. Data thus starts with the own address already loaded; the data
    // case does not set it.
    switch (phase) {
        case BIND_ON_BIND_ADDRESS:
            send_bind(BIND_CHANNEL, bind_address);
            if (packet_count > 19) {
                packet_count = 0;
                phase = BIND_ON_OWN_ADDRESS;
            }
            return 15730;
        case BIND_ON_OWN_ADDRESS:
            send_bind(identity->channels[0], identity->address);
            if (s.counter == 0) {
                PROTOCOL_SetBindState(0);
                phase = DATA;
            } else if (packet_count > 19) {
                packet_count = 0;
                phase = BIND_ON_BIND_ADDRESS;
            }
            return 15730;
        default: NRF24TOY_SendPacket(false); return 7060;
    }
}

constexpr Nrf24ToyDesc desc = {
    .packet_len = PACKET_SIZE,
    .bind_packets = 4,
    .bind_msec = 28,
    .first_delay = 500,
    .period = 7060,
    .chip_setup = chip_setup,
    .build = build,
    .shape = NRF24_XN297_TOY.With(Nrf24BindEnd::AfterLast),
    .bind_channel = NRF24_BIND_KEEPS_CHANNEL,
    .tune_first = true,
    .max_channels = MAX_CHANNELS,
    .callback = v761_callback,
};

void initialize(bool) {
    // Fixed ID 7 picks set 7 % 3 = 1; an ID of 0 picks set 0.
    identity = &identity_sets[PROTO_FixedIdRow(3)];
    phase = BIND_ON_BIND_ADDRESS;
    packet_count = 0;
    NRF24TOY_Start(desc, true);
    // Only the data packets depend on this table; send_bind() writes the channel register itself.
    NRF24TOY_SetHops(identity->channels);
}
}  // namespace

constexpr ProtoDesc V761_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .autobind = ProtoRule::Always,
    .init_binds = ProtoRule::Always,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t V761_Cmds(ProtoCommand cmd) { return PROTO_Command(V761_Desc, cmd); }
