// The HM830 protocol from what it writes to the nRF24L01: set-up, the probing
// bind with and without an acknowledgement, data packets, the channel moves of
// the data phase and the packet check.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "protocol/interface.h"
#include "protocol/nrf24l01.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/two_way_fixture.h"

using namespace two_way;

namespace {
constexpr int32_t FIXED_ID = 0x123456;
constexpr uint8_t RF_CH[7] = {8, 53, 18, 63, 28, 73, 38};
const Bytes BIND_ADDR = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xC2};

// The receivers' check: c ^= byte, then eight shifts XORing 0x01 when bit 7
// was set; from 0xA5 over bytes 0-5.
uint8_t check(const Bytes& p) {
    uint8_t c = 0xA5;
    for (int i = 0; i < 6; i++) {
        c ^= p[i];
        for (int b = 0; b < 8; b++)
            c = (c & 0x80) ? static_cast<uint8_t>((c << 1) ^ 0x01) : static_cast<uint8_t>(c << 1);
    }
    return c;
}

// Identifier bytes 0-3 (lowest first), then 0xEE 0xC2.
Bytes rx_addr(int32_t fixed_id) {
    const uint32_t s = generator(fixed_id);
    return {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2), byte_of(s, 3), 0xEE, 0xC2};
}

Bytes with_check(Bytes p) {
    p.resize(7);
    p[6] = check(p);
    return p;
}

class Hm830 : public TwoWayTest {
protected:
    void Start(int32_t fixed_id = FIXED_ID, uint8_t st = ST_IDLE) {
        Prepare(PROTOCOL_HM830, fixed_id, 5);
        status(h, st);
        Launch(HM830_Cmds);
    }
};

TEST_F(Hm830, CommandsAndChipSetUp) {
    Model.protocol = PROTOCOL_HM830;
    Model.fixed_id = FIXED_ID;
    Model.num_channels = 16;  // more than it carries
    EXPECT_EQ(HM830_Cmds(CMD_NUM_CHANNELS), 5);
    EXPECT_EQ(HM830_Cmds(CMD_DEFAULT_NUM_CHANNELS), 5);
    EXPECT_EQ(HM830_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(HM830_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(HM830_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(HM830_Cmds(CMD_CURRENT_ID), FIXED_ID);
    HM830_Cmds(CMD_INIT);
    const auto log = h.Take();
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    const std::vector<RegWrite> expected = {
        {0x17, {0x00}},
        {0x16, {7}},
        {0x15, {7}},
        {0x14, {7}},
        {0x13, {7}},
        {0x12, {7}},
        {0x11, {7}},
        {0x0F, {0xC6}},
        {0x0E, {0xC5}},
        {0x0D, {0xC4}},
        {0x0C, {0xC3}},
        {0x09, {0x00}},
        {0x08, {0x00}},
        {0x07, {0x07}},
        {0x05, {0x18}},
        {0x04, {0x3F}},
        {0x03, {0x03}},
        {0x02, {0x3F}},
        {0x01, {0x3F}},
        {0x00, {0x0E}},
        {0x07, {0x70}},
        {0x00, {0x0E}},  // transmit mode
        {0x06, {0x07}},  // 1 Mbit/s
        {0x0A, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}},
        {0x0B, {0xBB, 0xCC, 0xDD, 0xEE, 0xC2}},
        {0x10, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE}},
        {0x1D, {0x07}},
        {0x1C, {0x3F}},
        {0x07, {0x0E}},
        {0x00, {0x0E}},
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 50000u);
}

TEST_F(Hm830, IdentifierFromTheFixedId) {
    for (int32_t id : {FIXED_ID, 0}) {
        Start(id);
        const auto t = Call(20000);
        const Bytes a = rx_addr(id);
        EXPECT_EQ(WritesOf(t, CHIP, 0x0A).at(0), Bytes(a.begin(), a.begin() + 5)) << id;
        EXPECT_EQ(SentPackets(t, CHIP).at(0), with_check(rx_addr(id))) << id;
    }
    EXPECT_NE(rx_addr(0), rx_addr(FIXED_ID));
}

TEST_F(Hm830, UnansweredBindProbesBothAddressesOnSevenChannels) {
    Start();
    const Bytes own = rx_addr(FIXED_ID);
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 14; i++) {
            const auto t = Call(20000);
            EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{RF_CH[i % 7]}}) << i;
            const auto addr = WritesOf(t, CHIP, 0x10);
            if (i == 0)
                EXPECT_EQ(addr, std::vector<Bytes>{Bytes(own.begin(), own.begin() + 5)});
            else if (i == 7)
                EXPECT_EQ(addr, std::vector<Bytes>{Bytes(BIND_ADDR.begin(), BIND_ADDR.begin() + 5)});
            else
                EXPECT_TRUE(addr.empty()) << i;
            // Flushed, then the bind packet: the data address and its check.
            EXPECT_EQ(Strobes(t, CHIP), Bytes{NRF24L01_FLUSH_TX});
            EXPECT_EQ(SentPackets(t, CHIP), std::vector<Bytes>{with_check(own)}) << i;
        }
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

TEST_F(Hm830, AcknowledgedProbeEndsBindingOnItsChannel) {
    Start();
    Call(20000);  // bind packet on channel 8
    status(h, ST_ACKED);
    const auto t = Call(14000);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_TRUE(WritesOf(t, CHIP, 0x05).empty());  // stays on channel 8
    EXPECT_EQ(SentPackets(t, CHIP).size(), 1u);
    // Acknowledged data stays there, 20 ms apart, without a flush.
    for (int i = 0; i < 3; i++) {
        const auto d = Call(20000);
        EXPECT_TRUE(WritesOf(d, CHIP, 0x05).empty());
        EXPECT_TRUE(Strobes(d, CHIP).empty());
    }
    // A lost packet moves to the next channel of the table: the data phase
    // counted from the bind step it was acknowledged at (8), now 9.
    status(h, ST_IDLE);
    const auto lost = Call(14000);
    EXPECT_EQ(WritesOf(lost, CHIP, 0x05), std::vector<Bytes>{{RF_CH[2]}});
    EXPECT_EQ(Strobes(lost, CHIP), Bytes{NRF24L01_FLUSH_TX});
}

// The echoing bus acknowledges everything: binding ends at the first call.
TEST_F(Hm830, EchoingBusBindsAtOnce) {
    h.Reset(0, 5);
    Model.fixed_id = FIXED_ID;
    HM830_Cmds(CMD_INIT);
    h.Take();
    const auto t = Call(14000);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const Bytes own = rx_addr(FIXED_ID);
    EXPECT_EQ(WritesOf(t, CHIP, 0x0B).at(0), Bytes(own.begin() + 1, own.end()));
    const Bytes p = SentPackets(t, CHIP).at(0);
    // Bytes 2-4 are the address bytes of the bind packet.
    EXPECT_EQ(Bytes(p.begin() + 2, p.begin() + 5), Bytes(own.begin() + 2, own.begin() + 5));
}

TEST_F(Hm830, DataPacketBytes) {
    struct Case {
        int32_t v;
        uint8_t throttle, steer, trim;
    };
    // throttle ch1 * 50 / 10000 + 50, 0 below; steering ch2 * 8 / 10000 with
    // |m| <= 7, 0x20 negative, 0x40 ch3 > 0, 0x80 ch5 > 0; trim ch4 * 31 / 10000
    // with |m| <= 31, 0x20 negative.
    // clang-format off
    const Case cases[] = {
        {-15000, 0, 0x27, 0x3F},       // -25 -> 0; -12 -> 7; -46 -> 31
        {-10000, 0, 0x27, 0x3F},       // -8 -> 7
        {0, 50, 0x00, 0x00},           //
        {5000, 75, 0xC4, 0x0F},        // 4; 15
        {10000, 100, 0xC7, 0x1F},      // 8 -> 7; 31
        {15000, 125, 0xC7, 0x1F},      // 125 as the formula gives; 12 -> 7; 46 -> 31
    };
    // clang-format on
    Start(FIXED_ID, ST_ACKED);
    Call(14000);
    const Bytes own = rx_addr(FIXED_ID);
    for (const auto& c : cases) {
        for (int i = 0; i < 5; i++) Channels[i] = c.v;
        const Bytes p = SentPackets(Call(20000), CHIP).at(0);
        EXPECT_EQ(p, with_check({c.throttle, c.steer, own[2], own[3], own[4], c.trim})) << c.v;
    }
    // Each control from its own channel: throttle 1, steering 2, trim 4.
    for (auto& ch : Channels) ch = 0;
    Channels[1] = -5000;
    Channels[2] = 1;
    const Bytes p = SentPackets(Call(20000), CHIP).at(0);
    EXPECT_EQ(p[0], 50);
    EXPECT_EQ(p[1], 0x64);  // 4 | 0x20 | 0x40
    EXPECT_EQ(p[5], 0);
}

TEST_F(Hm830, NinetyEightAcknowledgedPacketsThenTheNextChannel) {
    Start(FIXED_ID, ST_ACKED);
    Model.tx_power = static_cast<TxPower>(5);
    Call(14000);  // binding ends at phase 7
    for (int i = 1; i < 98; i++) EXPECT_TRUE(WritesOf(Call(20000), CHIP, 0x06).empty()) << i;
    const auto t = Call(20000);  // the 98th: the power again
    EXPECT_EQ(WritesOf(t, CHIP, 0x06).size(), 1u);
    EXPECT_EQ(WritesOf(Call(14000), CHIP, 0x05), std::vector<Bytes>{{RF_CH[1]}});
}
}  // namespace
