// What the FrSky protocol tests share: the identifier the receivers expect,
// worked out from the generator itself, and the CC2500 receive script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "hal/power.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

// Start 0x7649ECA9, the 12 serial-number bytes, the four bytes of the fixed
// id lowest first, one more round.
inline uint32_t FrskyExpectedTxId(int32_t fixed_id) {
    return ExpectedTxIdState(0x7649ECA9, fixed_id, {.serial = true, .id_always = true}, 1);
}

constexpr uint8_t CC_RXBYTES_KEY = 0x3B;  // status register read as 0xFB
constexpr uint8_t CC_FIFO_KEY = 0x3F;

// The next receive: its byte count, then the bytes in the FIFO.
inline void FrskyQueueReceive(ProtocolHarness& h, uint8_t count, const Bytes& fifo) {
    h.QueueRead(SPICHIP_CC2500, CC_RXBYTES_KEY, {count});
    if (!fifo.empty()) h.QueueRead(SPICHIP_CC2500, CC_FIFO_KEY, fifo);
}

// Register writes as text ("reg=value ..." in hex), one per entry, so a
// failure names the write that differs.
inline std::vector<std::string> WritesText(const std::vector<RegWrite>& w) {
    std::vector<std::string> out;
    for (const RegWrite& r : w) {
        std::ostringstream os;
        os << std::hex << int(r.reg) << "=";
        for (uint8_t b : r.data) os << " " << int(b);
        out.push_back(os.str());
    }
    return out;
}

// Compares register writes entry by entry.
inline void ExpectWrites(const std::vector<RegWrite>& got, const std::vector<RegWrite>& want) {
    const auto g = WritesText(got), w = WritesText(want);
    EXPECT_EQ(g.size(), w.size());
    for (size_t i = 0; i < g.size() && i < w.size(); i++) EXPECT_EQ(g[i], w[i]) << "write " << i;
}
