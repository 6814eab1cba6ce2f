// The H377 receivers on the nRF24L01: no generated address but one of nine
// fixed identity sets picked by the fixed id, and a frame of nine calls 100
// apart with one bind packet while binding and one data packet.
// Entry point H377_Cmds (protocol/interface.h).
#include <array>
#include <cstring>

#include "core/rand.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/nrf24_slots.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 6;
constexpr uint8_t PACKET_SIZE = 10;
constexpr uint8_t NUM_HOPS = 20;
constexpr uint8_t HOP_STEP = 3;
constexpr int32_t BIND_PACKETS = 5;
constexpr uint32_t BIND_MSEC = 8000;
constexpr uint8_t bind_addr[5] = {0x32, 0xAA, 0x45, 0x45, 0x78};

struct IdentitySet {
    uint8_t addr[5];
    uint8_t first_channel;
    uint8_t bind_bytes[4];
};
constexpr std::array<IdentitySet, 9> identity_sets = {{
    {{0xAD, 0x9A, 0xA6, 0x69, 0xB2}, 28, {0xCF, 0x1C, 0x19, 0x1A}},
    {{0x92, 0x9A, 0x9D, 0x69, 0x99}, 27, {0xFF, 0x48, 0x19, 0x19}},
    {{0x92, 0xB2, 0x9D, 0x69, 0x9A}, 29, {0xF3, 0x4D, 0x19, 0x19}},
    {{0xAD, 0x9A, 0x5A, 0x69, 0x96}, 17, {0x9E, 0x1F, 0x19, 0x19}},
    {{0x95, 0x9A, 0x52, 0x69, 0x99}, 14, {0x8D, 0x3D, 0x19, 0x19}},
    {{0x52, 0x52, 0x52, 0x69, 0xB9}, 13, {0xBD, 0x23, 0x19, 0x19}},
    {{0x52, 0x52, 0x52, 0x52, 0x55}, 1, {0xF3, 0x28, 0x19, 0x19}},
    {{0x92, 0xB2, 0x9D, 0x69, 0x9A}, 29, {0xF3, 0x4D, 0x19, 0x19}},
    {{0x96, 0x9A, 0x45, 0x69, 0xB2}, 21, {0x82, 0x8D, 0x19, 0x19}},
}};

// Fixed ids 100-108 are the receivers' own set numbers: they bind at every
// start.
bool binds_by_itself() {
    const int32_t id = Model.fixed_id;
    return id == 0 || (id >= 100 && id <= 108);
}

uint32_t select_ch_id() {
    if (Model.fixed_id) return PROTO_FixedIdRow(identity_sets.size());
    uint32_t s = TXID_SEED_ALT;
    for (uint8_t b = 0; b < 5; b++) update_lfsr(&s, b);
    return s % identity_sets.size();
}

void build_ch_data(std::span<uint8_t> payload) {
    std::array<uint16_t, 8> v{};
    const int n = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < 8; i++) {
        int32_t c = 500;
        if (i < n) {
            c = PROTO_ScaleChannel(Channels[i], 500, 450);
            if (i == 2) c = 1000 - c;
        }
        v[i] = static_cast<uint16_t>(PROTO_Clamp(c, 0, 1000));
    }
    PROTO_Pack10x8(v, payload.first<10>());
}

// Flush; bind tune, send, flush; power; data tune, build, -, send.
constexpr uint16_t steps[] = {
    SLOT_FLUSH,      SLOT_BIND_TUNE, SLOT_BIND_COUNT | SLOT_BIND_SEND,
    SLOT_BIND_FLUSH, SLOT_POWER,     SLOT_DATA_TUNE,
    SLOT_BUILD,      SLOT_NONE,      SLOT_DATA_SEND,
};
constexpr Nrf24SlotDesc slots = {
    .steps = steps,
    .delay = 100,
    .packet_len = PACKET_SIZE,
    .bind_channel = 80,
    .bind_addr = bind_addr,
    .build = build_ch_data,
};

void initialize(bool bind) {
    const IdentitySet& set = identity_sets[select_ch_id()];
    NRF24SLOT_Reset(slots);
    NRF24SLOT_SetIdentity(set.addr, set.first_channel, HOP_STEP, NUM_HOPS);
    std::memcpy(&NRF24SLOT_State().bind_payload[6], set.bind_bytes, 4);
    NRF24SLOT_ChipSetup(NRF24L01_BR_1M, true);
    NRF24SLOT_Begin(bind || binds_by_itself() ? BIND_PACKETS : 0, BIND_MSEC, 1000);
}
}  // namespace

constexpr ProtoDesc H377_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t H377_Cmds(ProtoCommand cmd) { return PROTO_Command(H377_Desc, cmd); }
