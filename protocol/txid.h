// The transmitter identifiers most protocols derive: a generator state seeded
// with a start value, optionally fed the processor's serial number and the
// model's fixed ID, then run a number of rounds (core/rand.h's rand32_r).
#pragma once

#include <cstdint>

constexpr uint32_t TXID_SEED = 0xB2C54A2F;
constexpr uint32_t TXID_SEED_ALT = 0x7649ECA9;

enum TxIdFlags : unsigned {
    TXID_FIXED_ID = 1,         // feed Model.fixed_id (lowest byte first) when it is not 0
    TXID_FIXED_ID_ALWAYS = 2,  // feed it even when it is 0
    TXID_SERIAL = 4,           // feed the 12 serial-number bytes first
};

// The state after seeding with `start`, feeding what `flags` asks for, and
// `rounds` further rand32_r(state, 0).
uint32_t PROTO_TxIdState(uint32_t start, unsigned flags, int rounds);
