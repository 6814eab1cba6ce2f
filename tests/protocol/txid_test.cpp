// The shared identifier generator: what it feeds, in which order.
#include "protocol/txid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/rand.h"
#include "core/records.h"
#include "hal/serial_bus.h"
#include "tests/support/clean_firmware.h"

namespace {
uint32_t feed(uint32_t s, const uint8_t* bytes, int n, int rounds) {
    for (int i = 0; i < n; i++) rand32_r(&s, bytes[i]);
    for (int i = 0; i < rounds; i++) rand32_r(&s, 0);
    return s;
}

class TxId : public txtest::CleanFirmware {};

TEST_F(TxId, FeedsWhatItIsAskedFor) {
    const uint8_t none[1] = {};
    const uint8_t id[4] = {0x78, 0x56, 0x34, 0x12};
    uint8_t serial_then_id[16];
    MCU_SerialNumber(serial_then_id, 12);
    memcpy(serial_then_id + 12, id, 4);

    // Without a fixed ID nothing is fed unless asked to always.
    EXPECT_EQ(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), feed(TXID_SEED, none, 0, 4));
    const uint8_t zero[4] = {};
    EXPECT_EQ(PROTO_TxIdState(TXID_SEED_ALT, TXID_FIXED_ID_ALWAYS, 1), feed(TXID_SEED_ALT, zero, 4, 1));

    Model.fixed_id = 0x12345678;
    EXPECT_EQ(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), feed(TXID_SEED, id, 4, 4));
    EXPECT_EQ(PROTO_TxIdState(TXID_SEED, 0, 4), feed(TXID_SEED, none, 0, 4));
    EXPECT_EQ(PROTO_TxIdState(TXID_SEED_ALT, TXID_SERIAL | TXID_FIXED_ID, 0),
              feed(TXID_SEED_ALT, serial_then_id, 16, 0));
    // A different model ID gives a different identifier.
    const uint32_t a = PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4);
    Model.fixed_id = 0x12345679;
    EXPECT_NE(PROTO_TxIdState(TXID_SEED, TXID_FIXED_ID, 4), a);
}
}  // namespace
