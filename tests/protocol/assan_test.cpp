// The ASSAN protocol from the bytes it writes to the nRF24L01: identifier
// and channels, the bind started by a scripted receiver, the twenty bind
// packets, the data cycle over two channels and addresses, and the stop in
// a state no call sequence reaches.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/assan_nrf24l01.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/timer_calls.h"

namespace {
// Steps the ASSAN driver through its timer callbacks and compares the SPI writes the harness
// records with values worked out separately here. Start resets the harness, fills Model, derives
// the expected Ident and sends the init or bind command, so it comes before any Call. Call and
// Calls then advance the driver's state with the delay expected of each step, while Hear plays the
// receiver's side. Driver state carries from one call to the next, so the number and order of
// calls in a test are part of what it checks.
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;

// The driver pairs id with ch0 and id_next with ch1. Both byte strings are in address order;
// packets carry id reversed.
struct Ident {
    Bytes id, id_next;
    uint8_t ch0, ch1;
};
// 0xB2C54A2F, the fixed id's bytes, four rounds; the identifier the state's
// bytes lowest first (each shifted out); h = ((byte sum mod 25) + 2) * 2,
// bit 0 set with bit 1; the second channel the first draw from the shifted
// state with (s mod 9) + 2h - 5 in h + 1 .. 118 and not 2h.
Ident expected_ident(int32_t fixed_id) {
    uint32_t s = ExpectedSeed(0xB2C54A2F, fixed_id, 4);
    Ident r;
    unsigned sum = 0;
    for (int i = 0; i < 4; i++) {
        const auto b = static_cast<uint8_t>(s & 0xFF);
        s >>= 8;
        r.id.push_back(b);
        // The cast makes 0xFF wrap to 0x00 with no carry into the neighbouring byte.
        r.id_next.push_back(static_cast<uint8_t>(b + 1));
        sum += b;
    }
    // The remainders keep h in 4 .. 52: remainder 0 gives 4, remainder 1 gives 6 and then 7,
    // remainder 24 gives 52.
    unsigned h = (sum % 256 % 25 + 2) * 2;
    if (h & 2) h |= 1;
    r.ch0 = static_cast<uint8_t>(h);
    for (;;) {
        // Four shifts by 8 have emptied s, so the draws start from state 0 whatever the fixed id
        // was.
        rand32_r(&s, 0);
        const unsigned c = (s % 9 + 2 * h - 5) & 0xFF;
        // For h = 7 the candidates are 9 .. 17, and 14 is drawn again. The lower limit matters
        // only for h = 4, where 3 and 4 are refused; h is at most 52, so c stays at or below 107.
        if (c <= 118 && c >= h + 1 && c != 2 * h) {
            r.ch1 = static_cast<uint8_t>(c);
            break;
        }
    }
    return r;
}

// The last byte decides what the driver makes of the packet: 0x13 asks for a bind, while the tests
// use 0x12 as a near miss.
Bytes receiver_packet(uint8_t last) {
    Bytes p(20, 0x21);
    p[19] = last;
    return p;
}

class Assan : public ::testing::Test {
protected:
    ProtocolHarness h;
    Ident id;
    void Start(bool bind, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, 8);
        Model.protocol = PROTOCOL_ASSAN;
        Model.fixed_id = fixed_id;
        for (auto& c : Channels) c = 0;
        id = expected_ident(fixed_id);
        ASSAN_Cmds(bind ? CMD_BIND : CMD_INIT);
        // Drops the set-up writes, so that a test sees only what its own calls produce.
        h.Take();
    }
    Transactions Call(uint32_t delay) { return CallExpecting(h, delay); }
    Transactions Calls(int n, uint32_t delay) { return CallsExpecting(h, n, delay); }
    void Hear(uint8_t last) {
        h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, receiver_packet(last));
        h.SetRegister(CHIP, NRF24L01_07_STATUS, NRF24L01_RX_DR);
    }
};

TEST_F(Assan, DataCycleOverTwoChannelsAndAddresses) {
    Start(false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 50000u);
    // Channels 7 and 8 keep the zero from Start, which gives the two centred values in the packet.
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    auto t = Call(2000);
    // 0x28 masks the two data rate bits of RF_SETUP: 0x20 alone is 250 kbit/s, both clear is 1
    // Mbit/s.
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);  // 250 kbit/s
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.id});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{id.ch0}});
    // (1497 + v * 497 / 10000) * 8, high byte first: -150 % -> 752 * 8 =
    // 0x1780; -100 % -> 0x1F40; 0 -> 0x2EC8; +50 % -> 1745 * 8 = 0x3688;
    // +100 % -> 0x3E50; +150 % -> 2242 * 8 = 0x4610; 7, 8 centred; then the
    // identifier reversed.
    const Bytes data = {0x17, 0x80, 0x1F, 0x40, 0x2E, 0xC8, 0x36,     0x88,     0x3E,     0x50,
                        0x46, 0x10, 0x2E, 0xC8, 0x2E, 0xC8, id.id[3], id.id[2], id.id[1], id.id[0]};
    EXPECT_EQ(SentPackets(Call(5000), CHIP), std::vector<Bytes>{data});
    EXPECT_EQ(SentPackets(Call(5000), CHIP), std::vector<Bytes>{data});
    // Two packets go out on each address and channel pair before the next 2000 call retunes the
    // chip.
    t = Call(2000);
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.id_next});
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{id.ch1}});
    EXPECT_EQ(SentPackets(Calls(2, 5000), CHIP).size(), 2u);
    EXPECT_EQ(WritesOf(Call(2000), CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{id.ch0}});
}

TEST_F(Assan, BindWaitsForTheReceiverThenSendsTwentyBindPackets) {
    Start(true);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x00);
    auto t = Call(1000);  // listening on 3 at 1 Mbit/s
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{3}});
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x00);
    // The last CONFIG write decides the mode: 0x0F is powered up as receiver with a two-byte CRC.
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_00_CONFIG).back(), Bytes{0x0F});
    Calls(3, 1000);
    Hear(0x12);  // not a bind request: ignored
    Call(1000);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // A request with more bytes queued than a packet: the read stops at 20.
    Bytes request = receiver_packet(0x13);
    request.insert(request.end(), 5, 0xEE);
    // The status set by Hear has not been cleared, so queuing the request is enough for the next
    // call to find it.
    h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, request);
    t = Call(10000);
    // 25 bytes were queued and 20 read. The longer delay of 10000 on this call shows that the
    // request was accepted.
    EXPECT_EQ(h.Pending(CHIP, NRF24L01_R_RX_PAYLOAD), 5u);
    h.ClearRegister(CHIP, NRF24L01_07_STATUS);
    EXPECT_TRUE(SentPackets(Calls(27, 10000), CHIP).empty());
    const auto p = SentPackets(Calls(20, 22520), CHIP);
    ASSERT_EQ(p.size(), 20u);
    // Fifteen 0x05, 0x99 (0x13 in the last), the identifier reversed.
    Bytes bind(15, 0x05);
    bind.push_back(0x99);
    bind.insert(bind.end(), {id.id[3], id.id[2], id.id[1], id.id[0]});
    for (int i = 0; i < 19; i++) EXPECT_EQ(p[i], bind) << i;
    bind[15] = 0x13;
    EXPECT_EQ(p[19], bind);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // The bind is still reported as running through this silent stretch, and ends only with the
    // call after it.
    EXPECT_TRUE(SentPackets(Calls(217, 10000), CHIP).empty());
    t = Call(2000);  // binding over: data at 250 kbit/s
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.id});
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);
}

TEST_F(Assan, ChannelsAndTheSecondAddress) {
    // The ids cover zero, small values, the largest positive number and a negative one with all
    // bits set.
    for (int32_t fid : {0, 1, 2, 3, FIXED_ID, 0x7FFFFFFF, -1}) {
        Start(false, fid);
        const unsigned hh = id.ch0;
        EXPECT_GT(id.ch1, hh) << fid;
        EXPECT_NE(id.ch1, 2 * hh) << fid;
        // The 5 is added on the left to mirror the formula's 2h - 5 without subtracting from an
        // unsigned value.
        EXPECT_GE(id.ch1 + 5u, 2 * hh) << fid;
        EXPECT_LE(id.ch1, 2 * hh + 3) << fid;
        const auto log = Calls(1, 2000);
        // These are the two packets of the first half; skipping them brings the cycle to its
        // second address and channel.
        Calls(2, 5000);
        const auto second = Calls(1, 2000);
        EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{id.ch0}}) << fid;
        EXPECT_EQ(WritesOf(second, CHIP, NRF24L01_05_RF_CH), std::vector<Bytes>{{id.ch1}}) << fid;
        EXPECT_EQ(WritesOf(second, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{id.id_next}) << fid;
    }
}

TEST_F(Assan, AnIdentifierByte0xFFWrapsInTheSecondAddress) {
    int32_t fid = 1;
    // Searches for an id whose identifier holds 0xFF, so the check in the loop below is reached at
    // least once.
    for (;; fid++) {
        const auto x = expected_ident(fid);
        if (std::find(x.id.begin(), x.id.end(), 0xFF) != x.id.end()) break;
    }
    Start(false, fid);
    Calls(1, 2000);
    Calls(2, 5000);
    const auto addr = WritesOf(Calls(1, 2000), CHIP, NRF24L01_10_TX_ADDR).at(0);
    for (int i = 0; i < 4; i++) {
        if (id.id[i] == 0xFF) {
            EXPECT_EQ(addr[i], 0x00);
        }
    }
}

TEST_F(Assan, AStateOutsideTheCycleStopsTheTimer) {
    Start(false);
    Call(2000);
    // The cycle is already running here, so the stop comes from the unknown state and not from a
    // driver that had yet to start.
    ASSAN_ForceState(0x42);
    const auto t = h.RunCallback();
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
    EXPECT_FALSE(h.TimerRunning());
    // Nothing runs on later ticks.
    const int calls = h.Callbacks();
    h.RunCallbacks(3);
    EXPECT_EQ(h.Callbacks(), calls);
}

TEST_F(Assan, ChipSetUpAndCommandAnswers) {
    // Start is not used because it throws away the set-up writes this test reads.
    h.Reset(0, 8);
    Model.protocol = PROTOCOL_ASSAN;
    Model.fixed_id = FIXED_ID;
    ASSAN_Cmds(CMD_INIT);
    const auto log = h.Take();
    const Bytes bind_addr = {0x80, 0x80, 0x80, 0xB8};
    // SETUP_AW value 0x02 selects four-byte addresses, matching the length of bind_addr.
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_03_SETUP_AW), std::vector<Bytes>{{0x02}});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_10_TX_ADDR), std::vector<Bytes>{bind_addr});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_0A_RX_ADDR_P0), std::vector<Bytes>{bind_addr});
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_11_RX_PW_P0), std::vector<Bytes>{{20}});
    EXPECT_EQ(ASSAN_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(ASSAN_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(ASSAN_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(ASSAN_Cmds(CMD_CURRENT_ID), FIXED_ID);
    EXPECT_EQ(ASSAN_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(ASSAN_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(ASSAN_Cmds(CMD_CHECK_MODULE), 1);
    // CMD_INIT had scheduled a first call, as the data cycle test shows, so the timer was stopped
    // by the queries above.
    EXPECT_FALSE(h.TimerRunning());
}
}  // namespace
