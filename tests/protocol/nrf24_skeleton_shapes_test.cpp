// The other shapes of the nRF24L01 toy-protocol skeleton: a first call that
// sends at once or sends nothing, the bind phase handing over in a silent
// call or a data call, a bind channel of its own, a shorter bind packet, no
// wait for the chip, tuning before configuring, power on every packet, the
// carried channels and a phase machine of the protocol's own.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24_skeleton.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;

int switches;
void shape_build(uint8_t* p, bool bind) {
    p[0] = bind ? 0xB1 : 0xDA;
    p[1] = 0x11;
    p[2] = 0x22;
}
void shape_bind_done() { switches++; }
int own_calls;
uint16_t own_callback() {
    own_calls++;
    NRF24TOY_SendPacket(own_calls == 1);
    return 777;
}

Nrf24ToyDesc shape_desc() {
    return Nrf24ToyDesc{
        .packet_len = 3,
        .packets_per_hop = 1,
        .bind_packets = 2,
        .start_counter = 0,
        .bind_msec = 30,
        .first_delay = 500,
        .step_delay = 900,
        .retry_delay = 50,
        .period = 1000,
        .chip_setup = nullptr,
        .chip_second = nullptr,
        .build = shape_build,
        .data_tick = nullptr,
        .bind_done = shape_bind_done,
        .write = nullptr,
        .shape =
            {
                .framing = Nrf24Framing::Plain,
                .configure = 0x0E,
                .clear_status = true,
                .start = Nrf24Start::Direct,
                .waits_for_chip = false,
            },
        .max_channels = 6,
    };
}

class SkeletonShapes : public ::testing::Test {
protected:
    ProtocolHarness h;
    Nrf24ToyDesc desc = shape_desc();
    void SetUp() override {
        switches = 0;
        own_calls = 0;
        NRF24L01_Initialize();
    }
    void Start(bool bind) {
        NRF24TOY_Start(desc, bind);
        const Bytes hops = {10, 20};
        NRF24TOY_SetHops(hops);
        h.Take();
    }
    // One call: its delay and the first byte of each packet it sent.
    std::pair<uint32_t, Bytes> Call(Transactions* log = nullptr) {
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        if (log) log->insert(log->end(), t.begin(), t.end());
        Bytes firsts;
        for (const auto& p : SentPackets(t, CHIP)) firsts.push_back(p.empty() ? 0 : p[0]);
        return {delay, firsts};
    }
};

TEST_F(SkeletonShapes, BindEndsAsDescribed) {
    struct Case {
        Nrf24Start start;
        Nrf24BindEnd end;
        // First byte of the packet of each call (0: the call sent nothing).
        std::vector<uint8_t> calls;
        std::vector<int> switches_after;
    };
    const Case cases[] = {
        {Nrf24Start::Direct, Nrf24BindEnd::AfterLast, {0xB1, 0xB1, 0xDA}, {0, 1, 1}},
        {Nrf24Start::Direct, Nrf24BindEnd::SilentCall, {0xB1, 0xB1, 0, 0xDA}, {0, 0, 1, 1}},
        {Nrf24Start::Direct, Nrf24BindEnd::DataCall, {0xB1, 0xB1, 0xDA, 0xDA}, {0, 0, 1, 1}},
        {Nrf24Start::Silent, Nrf24BindEnd::SilentCall, {0, 0xB1, 0xB1, 0, 0xDA}, {0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SetUp();
        desc.shape.start = c.start;
        desc.shape.bind_end = c.end;
        Start(true);
        EXPECT_GT(PROTOCOL_Binding(), 0);
        for (size_t i = 0; i < c.calls.size(); i++) {
            const auto [delay, firsts] = Call();
            const bool silent_first = c.start == Nrf24Start::Silent && i == 0;
            // Every call answers a delay, the silent ones included.
            EXPECT_EQ(delay, silent_first ? 900u : 1000u) << i;
            if (c.calls[i] == 0)
                EXPECT_TRUE(firsts.empty()) << i;
            else
                EXPECT_EQ(firsts, Bytes{c.calls[i]}) << i;
            EXPECT_EQ(switches, c.switches_after[i]) << i;
        }
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // The silent start sends none of the chip step's traffic.
        if (c.start == Nrf24Start::Silent) {
            EXPECT_TRUE(Strobes(h.Take(), CHIP).empty());
        }
    }
}

TEST_F(SkeletonShapes, BindChannelAndShorterBindPacket) {
    desc.bind_channel = 45;
    desc.bind_packet_len = 2;
    Start(true);
    Transactions log;
    Call(&log);
    Call(&log);
    Call(&log);
    Call(&log);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{45}, {45}, {10}, {20}}));
    const auto p = SentPackets(log, CHIP);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (Bytes{0xB1, 0x11}));
    EXPECT_EQ(p[2], (Bytes{0xDA, 0x11, 0x22}));

    SetUp();
    desc.bind_channel = NRF24_BIND_KEEPS_CHANNEL;
    Start(true);
    log.clear();
    Call(&log);
    Call(&log);
    Call(&log);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{10}}));
}

TEST_F(SkeletonShapes, SendOrderAndNoChipWait) {
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x0E);  // never reports sent
    Start(false);
    Transactions log;
    Call(&log);
    const auto first = Call(&log);
    EXPECT_EQ(first.second.size(), 1u);  // no wait: a packet every call
    auto regs = RegisterWrites(log, CHIP);
    ASSERT_GE(regs.size(), 3u);
    EXPECT_EQ(regs[0].reg, NRF24L01_00_CONFIG);
    EXPECT_EQ(regs[1].reg, NRF24L01_05_RF_CH);
    EXPECT_EQ(regs[2].reg, NRF24L01_07_STATUS);

    SetUp();
    desc.tune_first = true;
    Start(false);
    regs = RegisterWrites(h.RunCallback(), CHIP);
    ASSERT_GE(regs.size(), 3u);
    EXPECT_EQ(regs[0].reg, NRF24L01_05_RF_CH);
    EXPECT_EQ(regs[1].reg, NRF24L01_00_CONFIG);
}

TEST_F(SkeletonShapes, PowerOnEveryPacket) {
    desc.shape.power_rule = Nrf24PowerRule::EachPacket;
    Start(false);
    Call();
    Model.tx_power = static_cast<TxPower>(3);
    Transactions log;
    Call(&log);  // mid-round: applied at once
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).size(), 1u);
    log.clear();
    Call(&log);
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).empty());
}

TEST_F(SkeletonShapes, OwnCallbackUsesTheSendPath) {
    desc.callback = own_callback;
    Start(true);
    const auto [delay, firsts] = Call();
    EXPECT_EQ(delay, 777u);
    EXPECT_EQ(firsts, Bytes{0xB1});
    EXPECT_EQ(own_calls, 1);
    EXPECT_EQ(Call().second, Bytes{0xDA});
}

TEST_F(SkeletonShapes, CarriedChannels) {
    h.Reset(0, 4);
    Start(false);
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) Channels[i] = 10000;
    Channels[1] = -15000;
    EXPECT_EQ(NRF24TOY_Channel(1), 10000);
    EXPECT_EQ(NRF24TOY_Channel(5), 0);  // beyond the model's 4
    EXPECT_EQ(NRF24TOY_Channel(0), 0);
    EXPECT_EQ(NRF24TOY_Scale(2, 0, 200), 0);  // limited to -100 %
    EXPECT_EQ(NRF24TOY_Scale(1, 200, 0), 0);
    EXPECT_EQ(NRF24TOY_Scale(5, 0, 255), 127);  // not carried: centred
    Model.num_channels = 255;                   // limited to the desc's 6
    EXPECT_EQ(NRF24TOY_Channel(6), 10000);
    EXPECT_EQ(NRF24TOY_Channel(7), 0);
    constexpr Nrf24ChannelBit bits[] = {{1, 0x01}, {2, 0x02}, {6, 0x04}, {7, 0x08}};
    EXPECT_EQ(NRF24TOY_Bits(bits), 0x05);
}
}  // namespace
