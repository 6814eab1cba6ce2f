// The BlueFly receivers on the nRF24L01: eight 10-bit channels closed by the
// receivers' own two-byte check, in a frame of six calls 100 apart that also
// carries one bind packet while binding. Entry point BlueFly_Cmds
// (protocol/interface.h).
#include <array>
#include <cstring>

#include "core/rand.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/nrf24_slots.h"
#include "protocol/nrf24l01.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"

namespace {
constexpr int MAX_CHANNELS = 6;
constexpr uint8_t PACKET_SIZE = 12;
constexpr uint8_t NUM_HOPS = 15;
constexpr int32_t BIND_PACKETS = 5;
constexpr uint32_t BIND_MSEC = 8000;
constexpr uint8_t bind_addr[5] = {0x32, 0xAA, 0x45, 0x45, 0x78};

void build_payload(std::span<uint8_t> payload) {
    std::array<uint16_t, 8> v{};
    const int n = PROTO_NumChannels(MAX_CHANNELS);
    for (int i = 0; i < 8; i++)
        v[i] = static_cast<uint16_t>(i < n ? PROTO_ScaleChannelClamped(Channels[i], 500, 300, 0, 1000) : 500);
    PROTO_Pack10x8(v, payload.first<10>());
    const ProtoCheckPair c = PROTO_BlueflyCheck(payload.first(10));
    payload[10] = c.a;
    payload[11] = c.b;
}

// Build; data tune, flush, send; -; bind count, tune, flush, send; -; power.
constexpr uint16_t steps[] = {
    SLOT_BUILD, SLOT_DATA_TUNE | SLOT_FLUSH | SLOT_DATA_SEND,
    SLOT_NONE,  SLOT_BIND_COUNT | SLOT_BIND_TUNE | SLOT_BIND_FLUSH | SLOT_BIND_SEND,
    SLOT_NONE,  SLOT_POWER,
};
constexpr Nrf24SlotDesc slots = {
    .steps = steps,
    .delay = 100,
    .packet_len = PACKET_SIZE,
    .bind_channel = 81,
    .bind_addr = bind_addr,
    .build = build_payload,
};

void initialize_tx_id() {
    uint8_t addr[5];
    uint32_t s = PROTO_TxIdState(TXID_SEED_ALT, TXID_FIXED_ID, 5);
    PROTO_IdBytesDrawn(&s, addr);
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    const uint8_t start = static_cast<uint8_t>((s >> 8) % 47 + 2);
    NRF24SLOT_SetIdentity(addr, start, 2, NUM_HOPS);
    std::memset(&NRF24SLOT_State().bind_payload[6], 0x55, PACKET_SIZE - 6);
}

void initialize(bool bind) {
    NRF24SLOT_Reset(slots);
    initialize_tx_id();
    NRF24SLOT_ChipSetup(NRF24L01_BR_250K, false);
    NRF24SLOT_Begin(bind || Model.fixed_id == 0 ? BIND_PACKETS : 0, BIND_MSEC, 1000);
}
}  // namespace

constexpr ProtoDesc BlueFly_Desc = {
    .max_channels = MAX_CHANNELS,
    .default_channels = MAX_CHANNELS,
    .id = ProtoIdKind::Fixed,
    .chip = ProtoChip::Nrf24l01,
    .start = initialize,
};

intptr_t BlueFly_Cmds(ProtoCommand cmd) { return PROTO_Command(BlueFly_Desc, cmd); }
