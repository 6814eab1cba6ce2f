// Expected generator states for protocol identifier tests, written from the
// rule (rand32_r fed the serial number and the fixed ID, then rounds of 0),
// independent of the protocol kit's code.
#pragma once

#include <cstdint>

#include "core/rand.h"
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
