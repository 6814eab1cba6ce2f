// Joysway from the bytes it writes to the A7105: set-up with two
// calibrations, the identifier, packets, the hop run and the identity packet.
#include <gtest/gtest.h>

#include "protocol/a7105.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_A7105;

class Joysway : public ::testing::Test {
protected:
    ProtocolHarness h;
    void SetUp() override {
        Model.protocol = PROTOCOL_JOYSWAY;
        Model.fixed_id = 0x123456;
        Model.num_channels = 4;
    }
    void Start() {
        JOYSWAY_Cmds(CMD_INIT);
        h.Take();
    }
    Bytes Next(uint8_t* channel) {
        Transactions log;
        Bytes p = h.NextPacket(CHIP, &log, 2);
        const auto ch = WritesOf(log, CHIP, A7105_0F_CHANNEL);
        *channel = ch.empty() ? 0xFF : ch.back().at(0);
        return p;
    }
};

TEST_F(Joysway, SetUpCalibratesOnTheCommonThenTheOwnIdentifier) {
    JOYSWAY_Cmds(CMD_INIT);
    const auto log = h.Take();
    // id = (generator state >> 8) | 0xF8000000; state for 0x123456 0x6E0ECA9A.
    EXPECT_EQ(WritesOf(log, CHIP, A7105_06_ID_DATA),
              (std::vector<Bytes>{{0x54, 0x75, 0xC5, 0x2A}, {0xF8, 0x6E, 0x0E, 0xCA}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_02_CALC), (std::vector<Bytes>{{0x01}, {0x01}}))
        << "no 0xFF entry written";
    EXPECT_EQ(WritesOf(log, CHIP, 0x01), (std::vector<Bytes>{{0x62}}));
    EXPECT_EQ(WritesOf(log, CHIP, A7105_25_VCO_SBCAL_I), (std::vector<Bytes>{{0x09}, {0x09}}));
    EXPECT_EQ(WritesOf(log, CHIP, 0x32), (std::vector<Bytes>{{0x00}}));
    EXPECT_EQ(static_cast<uint32_t>(JOYSWAY_Cmds(CMD_CURRENT_ID)), 0x123456u);
}

TEST_F(Joysway, FirstPacketsAndIdentifiers) {
    // -150 % -> 102 - 153 -> 0; -100 % -> 0; 0 -> 102 (0x66); +50 % -> 153.
    Channels[0] = -15000, Channels[1] = -10000, Channels[2] = 0, Channels[3] = 5000;
    Start();
    uint8_t ch = 0;
    EXPECT_EQ(Next(&ch), (Bytes{0xDD, 0xF8, 0x6E, 0x0E, 0xCA, 0x00, 0x00, 0x00, 0x64, 0x64, 0x66, 0x99, 0x64,
                                0x64, 0x30, 0xDA}));
    EXPECT_EQ(ch, 0x30);
    EXPECT_EQ(Next(&ch), (Bytes{0xFF, 0xF8, 0x6E, 0x0E, 0xCA, 0x00, 0x00, 0x00, 0x64, 0x64, 0x66, 0x99, 0x64,
                                0x64, 0xAA, 0x76}));
    // Fixed id 0: state 0xAD9244D5 -> id 0xF8AD9244; centred channels 0x66.
    for (int i = 0; i < 4; i++) Channels[i] = 0;
    Model.fixed_id = 0;
    Start();
    EXPECT_EQ(Next(&ch), (Bytes{0xDD, 0xF8, 0xAD, 0x92, 0x44, 0x00, 0x66, 0x66, 0x64, 0x64, 0x66, 0x66, 0x64,
                                0x64, 0x30, 0xB0}));
}

TEST_F(Joysway, HopRunWrapsAndTheIdentityPacketComesEvery255) {
    Start();
    uint32_t d = 0;
    std::vector<uint8_t> chans;
    std::vector<Bytes> ids;
    Bytes types;
    for (int i = 0; i < 300; i++) {
        const auto log = h.RunCallback(&d);
        EXPECT_EQ(d, 6000u);
        chans.push_back(WritesOf(log, CHIP, A7105_0F_CHANNEL).back().at(0));
        types.push_back(SentPackets(log, CHIP).at(0)[0]);
        for (auto& w : WritesOf(log, CHIP, A7105_06_ID_DATA)) ids.push_back(w);
    }
    // Even packets hop 0x30, 0x31, ... (packet 2, which restores the own
    // identifier, goes out on 0x30 while the run moves on); odd ones stay on 0x30.
    EXPECT_EQ(std::vector<uint8_t>(chans.begin(), chans.begin() + 8),
              (std::vector<uint8_t>{0x30, 0x30, 0x30, 0x30, 0x32, 0x30, 0x33, 0x30}));
    // 0x44 is the last; then 0x30 again (21 hops: packets 0, 2, ..., 40, 42).
    EXPECT_EQ(chans[40], 0x44);
    EXPECT_EQ(chans[42], 0x30);
    // Packet 254 (counter 254 -> 0) is the identity packet on 0x0A.
    EXPECT_EQ(chans[254], 0x0A);
    EXPECT_EQ(types[254], 0xDD);
    EXPECT_EQ(types[253], 0xFF);
    EXPECT_EQ(types[255], 0xFF);
    // The identifiers: own after packet 2, common at the identity packet, own again.
    EXPECT_EQ(ids, (std::vector<Bytes>{
                       {0xF8, 0x6E, 0x0E, 0xCA}, {0x54, 0x75, 0xC5, 0x2A}, {0xF8, 0x6E, 0x0E, 0xCA}}));
}

TEST_F(Joysway, ChannelCountAndOptionsAndPower) {
    Model.num_channels = 2;  // channels 3 and 4 send 0x64
    Channels[2] = 10000;
    Start();
    uint8_t ch = 0;
    const Bytes p = Next(&ch);
    EXPECT_EQ(p[10], 0x64);
    EXPECT_EQ(p[11], 0x64);
    Model.num_channels = 16;  // above the maximum: four channels
    Start();
    EXPECT_EQ(Next(&ch)[10], 204);
    Model.tx_power = TXPOWER_100mW;
    Model.protocol_opts[0] = -50;
    const auto log = h.RunCallback();
    EXPECT_EQ(WritesOf(log, CHIP, A7105_28_TX_TEST).size(), 1u);
    EXPECT_EQ(WritesOf(log, CHIP, A7105_11_PLL_III), (std::vector<Bytes>{{0x4A}}));
    EXPECT_EQ(JOYSWAY_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(JOYSWAY_Cmds(CMD_NUM_CHANNELS), 4);
    EXPECT_EQ(JOYSWAY_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(JOYSWAY_Cmds(CMD_TELEMETRY_TYPE), 0);
    EXPECT_EQ(JOYSWAY_Cmds(CMD_DEINIT), 1);
}
}  // namespace
