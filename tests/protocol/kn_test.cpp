// The KN protocol from the bytes it writes to the nRF24L01: its address from
// the serial number and fixed id, the hop channels of both formats, the bind
// series on channel 83, the data groups, and the limited auxiliary bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "emulator/common/clock_tick.h"
#include "hal/serial_bus.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;
enum : int { OPT_REBIND = 0, OPT_1MBPS = 1, OPT_FORMAT = 2, OPT_DYNTRIM = 3 };

// The address as the receivers expect it: serial bytes 0-3 little-endian,
// times the fixed id, eight rounds of x * 0xB2C54A2F - 0x52FE69A0.
uint32_t address_seed(int32_t fixed_id) {
    uint8_t serial[12] = {};
    MCU_SerialNumber(serial, 12);
    uint32_t x = serial[0] | serial[1] << 8 | serial[2] << 16 | uint32_t{serial[3]} << 24;
    if (fixed_id) x *= static_cast<uint32_t>(fixed_id);
    for (int i = 0; i < 8; i++) x = x * 0xB2C54A2Fu - 0x52FE69A0u;
    return x;
}

class Kn : public ::testing::Test {
protected:
    ProtocolHarness h;
    void Start(bool bind, int16_t format = 0, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, 11);
        Model.protocol = PROTOCOL_KN;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[OPT_REBIND] = bind ? 1 : 0;
        Model.protocol_opts[OPT_FORMAT] = format;
        for (auto& c : Channels) c = 0;
        KN_Cmds(CMD_INIT);
        h.Take();
    }
    std::vector<Bytes> Call(uint32_t* delay = nullptr, Transactions* log = nullptr) {
        const auto t = h.RunCallback(delay);
        if (log) log->insert(log->end(), t.begin(), t.end());
        return SentPackets(t, CHIP);
    }
};

TEST_F(Kn, BindSeriesOnChannel83ThenDataGroups) {
    Start(true);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    const uint32_t x = address_seed(FIXED_ID);
    const Bytes addr = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x >> 16),
                        static_cast<uint8_t>(x >> 24)};
    uint32_t d = 0;
    Transactions log;
    auto p = Call(&d, &log);
    // The start's packet and the first repeat, both on channel 83 at "KNDZK".
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(d, 1000u);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{83}}));
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), (std::vector<Bytes>{{'K', 'N', 'D', 'Z', 'K'}}));
    const Bytes bind = p[0];
    EXPECT_EQ(Bytes(bind.begin(), bind.begin() + 8),
              (Bytes{0x4B, 0x4E, 0x44, 0x5A, addr[0], addr[1], addr[2], addr[3]}));
    EXPECT_EQ(Bytes(bind.begin() + 12, bind.end()), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(p[1], bind);
    // Hop channels in the bind packet: 1..73, no two closer than 2.
    for (int i = 8; i < 12; i++) {
        EXPECT_GE(bind[i], 1);
        EXPECT_LE(bind[i], 73);
        for (int j = 8; j < i; j++) EXPECT_GT(std::abs(bind[i] - bind[j]), 1);
    }
    for (int i = 0; i < 4; i++) {
        p = Call(&d);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(d, 1000u);
    }
    // Bind done: data at the own address; the first group stays on 83.
    log.clear();
    p = Call(&d, &log);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(d, 2000u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR),
              (std::vector<Bytes>{{addr[0], addr[1], addr[2], addr[3], 0x4B}}));
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_05_RF_CH).empty());
    EXPECT_EQ(p[0][13], 0x00);  // count 0, index 0
    for (int k = 1; k < 5; k++) {
        p = Call(&d);
        EXPECT_EQ(p.at(0)[13], k << 5);  // the count rewritten, same packet
    }
    // Sixth packet: the next hop channel (index 1) and count 0 again.
    log.clear();
    p = Call(&d, &log);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{bind[9]}}));
    EXPECT_EQ(p.at(0)[13], 1 << 2);
}

TEST_F(Kn, DataPacketFromTheChannels) {
    Start(false);
    // Sticks -150, -100, 0, +50 %; switches 5 +100 %, 6 +150 %; aux 9 +100 %,
    // 10 -110 %, 11 0.
    const int32_t v[11] = {-15000, -10000, 0, 5000, 10000, 15000, 0, 0, 10000, -11000, 0};
    for (int i = 0; i < 11; i++) Channels[i] = v[i];
    uint32_t d = 0;
    const auto p = Call(&d);
    ASSERT_EQ(p.size(), 1u);
    // v * 511 / 10000 + 512: -100 % -> 1, 0 -> 512, +50 % -> 767.
    // Aux v / 101 + 100: +100 % -> 199; -110 % limited to -100 % -> 1 (not 0xF8).
    const Bytes expected = {0x00, 0x01, 0x00, 0x01, 0x02, 0x00, 0x02, 0xFF,
                            199,  1,    100,  100,  0x03, 0x00, 0,    0};
    EXPECT_EQ(p[0], expected);
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);  // 250 kbit/s without "1Mbps"

    // "DynTrim": the sticks' aux bytes in 9-11.
    Start(false);
    Model.protocol_opts[OPT_DYNTRIM] = 1;
    for (int i = 0; i < 11; i++) Channels[i] = v[i];
    const auto q = Call(&d);
    EXPECT_EQ(q.at(0)[9], 1);     // channel 2 at -100 %
    EXPECT_EQ(q.at(0)[10], 100);  // channel 3 centred
    EXPECT_EQ(q.at(0)[11], 149);  // channel 4 at +50 %: 5000 / 101 + 100
}

TEST_F(Kn, FeilunAddressAndChannels) {
    for (int32_t fid : {0, 1, FIXED_ID, 0x7FFFFFFF, -5}) {
        Start(true, 1, fid);
        uint32_t d = 0;
        const auto p = Call(&d);
        ASSERT_FALSE(p.empty());
        const Bytes& b = p[0];
        const unsigned sum = b[4] + b[5] + b[6] + b[7];
        EXPECT_GT(sum, 256u) << fid;
        EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 12), (Bytes{0, 0, 0, 0}));
        // Data: channels c, c + 32, c, c + 32 with c the 8-bit byte sum.
        for (int i = 0; i < 5; i++) Call(&d);
        const uint8_t c = static_cast<uint8_t>(sum);
        Transactions log;
        for (int i = 0; i < 8 * 4; i++) Call(&d, &log);
        EXPECT_EQ(d, 1200u);
        std::vector<Bytes> expected = {
            {static_cast<uint8_t>(c + 32)}, {c}, {static_cast<uint8_t>(c + 32)}, {c}};
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), expected) << fid;
    }
}

TEST_F(Kn, StartWithoutRebindAndCommandAnswers) {
    Start(false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(KN_Cmds(CMD_NUM_CHANNELS), 11);
    EXPECT_EQ(KN_Cmds(CMD_DEFAULT_NUM_CHANNELS), 11);
    EXPECT_EQ(KN_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(KN_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(KN_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(PROTOCOL_OptionCount(PROTO_OptionsFrom(KN_Cmds(CMD_GET_OPTIONS))), 4);
    KN_Cmds(CMD_BIND);
    EXPECT_GT(PROTOCOL_Binding(), 0);
    EXPECT_EQ(KN_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
