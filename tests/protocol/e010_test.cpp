// E010 from the bytes it writes to the CC2500: the chip set-up, the XN297
// frames around the MJXq receivers' packet, binding, hopping (never past the
// four-channel list), the fine tuning and the timing.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/xn297_expect.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 9;  // row 9 AND 7 = 1: identifier 90 1C, channels 2E 36 3E 46
const Bytes ADDR = {0x6D, 0x6A, 0x77, 0x77, 0x77};

// What goes into the FIFO: length (frame + 3), the XN297 preamble, the frame.
Bytes fifo_of(const Bytes& payload) {
    Bytes f = xn297_expect::frame(ADDR, payload);
    Bytes out = {static_cast<uint8_t>(f.size() + 3), 0x71, 0x0F, 0x55};
    out.insert(out.end(), f.begin(), f.end());
    return out;
}

class E010 : public ::testing::Test {
protected:
    ProtocolHarness h;

    void Start(int16_t format = 0, int32_t fixed_id = FIXED_ID, int16_t fine = 0) {
        h.Reset(0, 8);
        Model.protocol = PROTOCOL_E010;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        Model.protocol_opts[1] = fine;
        // Channels 1-6 at -150, -100, 0, +50, +100, +150 %.
        const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
        for (int i = 0; i < 6; i++) Channels[i] = v[i];
        E010_Cmds(CMD_INIT);
        h.Take();
    }
    Bytes Payload(const Bytes& fifo) {
        return xn297_expect::payload_of(Bytes(fifo.begin() + 4, fifo.end()), 16);
    }
};

TEST_F(E010, CommandAnswers) {
    EXPECT_EQ(E010_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(E010_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(E010_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(E010_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(E010_Cmds(CMD_TELEMETRY_TYPE), 0);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(E010_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(E010_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    const char* const expected[] = {"Format",    "E010", "Phoenix", nullptr,
                                    "Freq-Fine", "-127", "127",     nullptr};
    for (int i = 0; i < 8; i++) EXPECT_STREQ(opts[i], expected[i]) << i;
    EXPECT_EQ(opts[8], nullptr);
    EXPECT_EQ(E010_Cmds(CMD_CHECK_MODULE), 1);
    EXPECT_EQ(E010_Cmds(CMD_DEINIT), 1);
}

TEST_F(E010, ChipSetUp) {
    Model.protocol_opts[1] = -5;
    Model.tx_power = static_cast<TxPower>(3);
    E010_Cmds(CMD_INIT);
    const auto log = h.Take();
    const std::vector<RegWrite> expected = {
        {0x08, {0x01}}, {0x0B, {0x0A}}, {0x0C, {0x00}}, {0x0D, {0x5C}}, {0x0E, {0x4E}},
        {0x0F, {0xC3}}, {0x10, {0x8D}}, {0x11, {0x3B}}, {0x12, {0x10}}, {0x13, {0x23}},
        {0x14, {0xA4}}, {0x15, {0x62}}, {0x18, {0x18}}, {0x19, {0x1D}}, {0x1A, {0x1C}},
        {0x1B, {0xC7}}, {0x1C, {0x00}}, {0x1D, {0xB0}}, {0x21, {0xB6}}, {0x23, {0xEA}},
        {0x25, {0x00}}, {0x26, {0x11}}, {0x00, {0x2F}}, {0x02, {0x6F}},  // transmit: amplifier pins
        {0x0C, {0xFB}},                                                  // Freq-Fine -5
        {0x3E, {0x57}},                                                  // power level 3
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_EQ(Strobes(log, CHIP), Bytes{0x36});
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    EXPECT_NE(PROTOCOL_Binding(), 0);
}

// Sign-magnitude sticks: aileron 0xFF, elevator 0xFF ^ 0x80, throttle 0 -> 0x80,
// rudder 0x3F; trims 0x00 (from 0x7F) and 0x7F (from 0xFF); channels 9 and 10
// are beyond the eight carried.
TEST_F(E010, BindThenDataPackets) {
    Start();
    const Bytes bind = {0x80, 0x3F, 0x7F, 0xFF, 0x40, 0x00, 0x7F, 0x90, 0x1C, 0x00, 0, 0, 0, 0, 0xC0, 0x68};
    Transactions log;
    for (int i = 0; i < 20; i++) {
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 150u);
        const auto p = SentPackets(t, CHIP);
        ASSERT_EQ(p.size(), 1u) << i;
        EXPECT_EQ(p[0], fifo_of(bind)) << i;
        log.insert(log.end(), t.begin(), t.end());
    }
    EXPECT_NE(PROTOCOL_Binding(), 0);
    uint32_t delay = 0;
    EXPECT_TRUE(SentPackets(h.RunCallback(&delay), CHIP).empty());
    EXPECT_EQ(delay, 150u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // Data: byte 14 = 0x04 | 0x01 (channel 6); sum 0xAD.
    const Bytes data = {0x80, 0x3F, 0x7F, 0xFF, 0x40, 0x00, 0x7F, 0x90, 0x1C, 0x00, 0, 0, 0, 0, 0x05, 0xAD};
    const auto t = h.RunCallback(&delay);
    EXPECT_EQ(delay, 150u);
    const auto p = SentPackets(t, CHIP);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], fifo_of(data));
    // Each send: CHANNR, SIDLE, SFTX, then SIDLE, SFTX, the FIFO, STX.
    Bytes order;
    for (const auto& x : OfChip(t, CHIP)) order.push_back(Sent(x)[0]);
    EXPECT_EQ(order, (Bytes{0x0A, 0x36, 0x3B, 0x36, 0x3B, 0x7F, 0x35}));
}

TEST_F(E010, PhoenixFlags) {
    Start(1);
    h.RunCallbacks(21);
    // Byte 10 0xA0 (channel 5 on), byte 14 0x05 without 0x24; sum 0x49.
    const Bytes data = {0x80, 0x3F, 0x7F, 0xFF, 0x40, 0x00, 0x7F, 0x90,
                        0x1C, 0x00, 0xA0, 0,    0,    0,    0x01, 0x49};
    EXPECT_EQ(h.NextPacket(CHIP), fifo_of(data));
}

TEST_F(E010, CentredSticks) {
    Start();
    for (auto& c : Channels) c = 0;
    const Bytes p = Payload(h.NextPacket(CHIP));
    EXPECT_EQ((Bytes{p[0], p[1], p[2], p[3], p[5], p[6]}), (Bytes{0x80, 0x00, 0x80, 0x00, 0x40, 0x3F}));
}

TEST_F(E010, HopsOnlyOverItsFourChannels) {
    Start();
    Transactions log;
    h.RunPackets(20, CHIP, &log, 1);
    h.RunCallbacks(1);
    h.RunPackets(40, CHIP, &log, 1);
    const auto rf = WritesOf(log, CHIP, 0x0A);
    ASSERT_EQ(rf.size(), 60u);
    // The step runs 1..7, 0, 1, ...: bind channels 36 3E 46 2E, then the row's
    // 2E 36 3E 46, each times 3; the step masked before it picks, so never a
    // fifth entry.
    const uint8_t bind_ch[4] = {0x36, 0x3E, 0x46, 0x2E}, data_ch[4] = {0x2E, 0x36, 0x3E, 0x46};
    for (size_t i = 0; i < rf.size(); i++) {
        const unsigned step = (i + 1) & 7;
        const uint8_t ch = (i < 20 ? bind_ch : data_ch)[step >> 1];
        EXPECT_EQ(rf[i], Bytes{static_cast<uint8_t>(ch * 3)}) << i;
    }
}

TEST_F(E010, RowByFixedIdAndSeven) {
    for (int32_t id : {1, 9, 0x7FFFFFF9}) {
        Start(0, id);
        h.RunCallbacks(21);
        const Bytes p = Payload(h.NextPacket(CHIP));
        EXPECT_EQ((Bytes{p[7], p[8], p[9]}), (Bytes{0x90, 0x1C, 0x00})) << id;
    }
    Start(0, 0);
    const Bytes p = Payload(h.NextPacket(CHIP));
    EXPECT_EQ((Bytes{p[7], p[8], p[9]}), (Bytes{0x4F, 0x1C, 0x00}));
}

TEST_F(E010, FineTuneAppliedWhenChanged) {
    Start(0, FIXED_ID, 10);
    h.RunCallbacks(21);
    Transactions log;
    h.NextPacket(CHIP, &log);
    EXPECT_TRUE(WritesOf(log, CHIP, 0x0C).empty());
    Model.protocol_opts[1] = -127;
    log.clear();
    h.RunPackets(2, CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0C), (std::vector<Bytes>{{0x81}}));
}

TEST_F(E010, PowerChangeAppliedAfterThePacket) {
    Start();
    h.NextPacket(CHIP);
    Model.tx_power = static_cast<TxPower>(7);
    Transactions log;
    h.NextPacket(CHIP, &log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x3E), (std::vector<Bytes>{{0xFF}}));
}

TEST_F(E010, ChannelsBeyondTheMaximumAreNotRead) {
    Start();
    h.Reset(0, 16);
    Model.protocol = PROTOCOL_E010;
    E010_Cmds(CMD_INIT);
    Channels[9] = 10000;  // channel 10: not carried
    const Bytes p = Payload(h.NextPacket(CHIP));
    EXPECT_EQ(p[10], 0x00);
}
}  // namespace
