// The transmitter identifiers and hop pickers most protocols derive: a
// generator state seeded with a start value, optionally fed the processor's
// serial number and the model's fixed ID, then run a number of rounds
// (core/rand.h's rand32_r); the linear congruential step of the hop pickers;
// an identifier hashed from the model in use; a row picked by the fixed ID.
// All arithmetic is uint32_t: the wrap-round is part of every formula.
#pragma once

#include <cstdint>
#include <span>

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

// Bytes of a generator value: out[0] the most significant of out.size()
// bytes (out.size() <= 4) ...
constexpr void PROTO_IdBytesMsbFirst(uint32_t s, std::span<uint8_t> out) {
    const size_t n = out.size() < 4 ? out.size() : 4;
    for (size_t i = 0; i < n; i++) out[i] = static_cast<uint8_t>(s >> (8 * (n - 1 - i)));
}
// ... or out[0] the lowest.
constexpr void PROTO_IdBytesLsbFirst(uint32_t s, std::span<uint8_t> out) {
    for (size_t i = 0; i < out.size() && i < 4; i++) out[i] = static_cast<uint8_t>(s >> (8 * i));
}
// Bytes drawn one by one: out[i] = the state's low byte, then
// rand32_r(state, i).
void PROTO_IdBytesDrawn(uint32_t* state, std::span<uint8_t> out);

// The linear congruential step every hop picker uses.
constexpr uint32_t PROTO_Lcg(uint32_t r) { return r * 0x0019660Du + 0x3C6EF35Fu; }

// Row of an n-row table picked by the model's fixed ID (0 for n = 0).
uint32_t PROTO_FixedIdRow(uint32_t n);

// CRC-32 of the model in use, for protocols that derive their identifier
// from the model when it has no fixed ID: a defined byte image (the model's
// name up to its end, its fixed ID and protocol number, the serial number),
// never the records' raw bytes, whose padding is undefined.
uint32_t PROTO_ModelCrc();
// CRC-32 of the fixed ID's four bytes, lowest first; PROTO_ModelCrc() when
// the model has no fixed ID.
uint32_t PROTO_FixedIdCrc();
