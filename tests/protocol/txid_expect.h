// Expected generator states for protocol identifier tests, written from the
// rule (rand32_r fed the serial number and the fixed ID, then rounds of 0),
// and the identifier hashed from the model, independent of the protocol
// kit's code.
#pragma once

#include <cstdint>

#include "core/crc.h"
#include "core/rand.h"
#include "core/records.h"
#include "hal/serial_bus.h"

struct ExpectFeed {
    bool serial = false;     // the 12 serial-number bytes first
    bool id_always = false;  // the fixed ID also when it is 0
};

inline uint32_t ExpectedTxIdState(uint32_t seed, int32_t fixed_id, ExpectFeed feed, int rounds) {
    uint32_t s = seed;
    if (feed.serial) {
        uint8_t serial[12];
        MCU_SerialNumber(serial, 12);
        for (uint8_t b : serial) rand32_r(&s, b);
    }
    if (fixed_id || feed.id_always)
        for (int i = 0; i < 4; i++)
            rand32_r(&s, static_cast<uint8_t>(static_cast<uint32_t>(fixed_id) >> (8 * i)));
    for (int i = 0; i < rounds; i++) rand32_r(&s, 0);
    return s;
}

// The identifier hashed from the model: CRC-32 of the name field (zero past
// the name's end), the fixed ID and the protocol number (4 bytes each, lowest
// first) and the 12 serial-number bytes.
inline uint32_t ExpectedModelCrc() {
    uint8_t image[sizeof Model.name + 8 + 12] = {};
    for (size_t i = 0; i < sizeof Model.name && Model.name[i]; i++)
        image[i] = static_cast<uint8_t>(Model.name[i]);
    const uint32_t words[2] = {static_cast<uint32_t>(Model.fixed_id), static_cast<uint32_t>(Model.protocol)};
    for (int w = 0; w < 2; w++)
        for (int i = 0; i < 4; i++)
            image[sizeof Model.name + 4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
    MCU_SerialNumber(image + sizeof Model.name + 8, 12);
    return Crc(image, sizeof image);
}
