// What the nRF24L01 protocol tests share: timer calls that must each ask
// for a given delay, and the generator state the identifiers start from,
// worked out with the shared generator itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

// One call; a failure unless it asked for `delay`.
inline Transactions CallExpecting(ProtocolHarness& h, uint32_t delay) {
    uint32_t asked = 0;
    auto t = h.RunCallback(&asked);
    EXPECT_EQ(asked, delay);
    return t;
}

// `n` calls, each asking for `delay`: every transaction they made.
inline Transactions CallsExpecting(ProtocolHarness& h, int n, uint32_t delay) {
    Transactions log;
    for (int i = 0; i < n; i++) {
        const auto t = CallExpecting(h, delay);
        log.insert(log.end(), t.begin(), t.end());
    }
    return log;
}

// `start`, the fixed id's four bytes lowest first (when it is not 0), then
// `rounds` rounds fed 0.
inline uint32_t ExpectedSeed(uint32_t start, int32_t fixed_id, int rounds) {
    return ExpectedTxIdState(start, fixed_id, {}, rounds);
}
