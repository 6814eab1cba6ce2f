/*
 * Turns the model's name and fixed ID and the processor's serial number into 32-bit values that
 * protocols cut into addresses and hop choices. One path steps a rand32_r state, the other hashes
 * bytes with Crc. Model is only read here, and equal inputs give equal results.
 */
#include "protocol/txid.h"

#include <cstring>

#include "core/crc.h"
#include "core/rand.h"
#include "core/records.h"
#include "hal/serial_bus.h"

uint32_t PROTO_TxIdState(uint32_t start, unsigned flags, int rounds) {
    uint32_t s = start;
    // The serial number goes in before the fixed ID; swapping the two would change the identifier
    // bound receivers know.
    if (flags & TXID_SERIAL) {
        uint8_t serial[12];
        const int n = MCU_SerialNumber(serial, sizeof serial);
        for (int i = 0; i < n; i++) rand32_r(&s, serial[i]);
    }
    const uint32_t id = static_cast<uint32_t>(Model.fixed_id);
    if ((flags & TXID_FIXED_ID_ALWAYS) || ((flags & TXID_FIXED_ID) && id))
        for (int i = 0; i < 4; i++) rand32_r(&s, static_cast<uint8_t>(id >> (8 * i)));
    for (int i = 0; i < rounds; i++) rand32_r(&s, 0);
    return s;
}

void PROTO_IdBytesDrawn(uint32_t* state, std::span<uint8_t> out) {
    for (size_t i = 0; i < out.size(); i++) {
        out[i] = static_cast<uint8_t>(*state);
        rand32_r(state, static_cast<uint8_t>(i));
    }
}

uint32_t PROTO_FixedIdRow(uint32_t n) { return n ? static_cast<uint32_t>(Model.fixed_id) % n : 0; }

uint32_t PROTO_ModelCrc() {
    uint8_t image[sizeof Model.name + 8 + 12] = {};
    // strnlen stops at the array's end, so a name filling it needs no terminator; the rest of its
    // field stays zero.
    size_t len = strnlen(Model.name, sizeof Model.name);
    std::memcpy(image, Model.name, len);
    size_t at = sizeof Model.name;
    for (uint32_t v : {static_cast<uint32_t>(Model.fixed_id), static_cast<uint32_t>(Model.protocol)})
        for (int i = 0; i < 4; i++) image[at++] = static_cast<uint8_t>(v >> (8 * i));
    MCU_SerialNumber(image + at, 12);
    return Crc(image, sizeof image);
}

uint32_t PROTO_FixedIdCrc() {
    if (!Model.fixed_id) return PROTO_ModelCrc();
    uint8_t bytes[4];
    PROTO_IdBytesLsbFirst(static_cast<uint32_t>(Model.fixed_id), bytes);
    return Crc(bytes, sizeof bytes);
}
