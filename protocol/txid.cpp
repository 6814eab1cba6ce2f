#include "protocol/txid.h"

#include "core/rand.h"
#include "core/target.h"
#include "model/records.h"

uint32_t PROTO_TxIdState(uint32_t start, unsigned flags, int rounds) {
    uint32_t s = start;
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
