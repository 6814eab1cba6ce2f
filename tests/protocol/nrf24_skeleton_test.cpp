// The nRF24L01 toy-protocol skeleton with a made-up protocol: its phases and
// delays, bind count and indication, hop stepping, power rounds, the write
// hook, and the shared stick and switch helpers.
#include "protocol/nrf24_skeleton.h"

#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
// Drives a small invented protocol descriptor through the skeleton on a simulated SPI chip and
// judges it by the logged bus traffic, the delay each callback returns and the skeleton's state.
// The descriptor's hooks count into file-level variables, so a test can tell which of them ran. A
// test adjusts the fixture's descriptor first, then starts the protocol, then steps the callbacks
// by hand. With the default descriptor the first callback only finishes chip setup, which is why
// many tests run one callback before they look at packets. The helper tests at the end of the
// fixture's group check stick and switch conversions without a running protocol.
constexpr int CHIP = SPICHIP_NRF24L01;

// The hooks are plain functions with no context argument, so their results land in globals. SetUp
// zeroes these counters before each test. last_bind is not reset and means something only after a
// packet has been built.
int setups, seconds, ticks, binds_done, writes;
bool last_bind;

void fake_setup() { setups++; }
void fake_second() { seconds++; }
// The first byte marks the phase, 0xB1 for bind and 0xDA for data, so tests can tell the packets
// apart on the bus. The second byte keeps only the low 8 bits of the packet counter.
void fake_build(uint8_t* p, bool bind) {
    last_bind = bind;
    p[0] = bind ? 0xB1 : 0xDA;
    p[1] = static_cast<uint8_t>(NRF24TOY_State().packet_counter);
    p[2] = 0x5A;
}
void fake_tick() { ticks++; }
void fake_bind_done() { binds_done++; }
// Passes the payload on to the driver. A hook that only counted would leave no packet in the bus
// log for SentPackets to find.
void fake_write(const uint8_t* p, uint8_t len) {
    writes++;
    NRF24L01_WritePayload(p, len);
}

// The four delays all differ (1000, 150, 50, 2000), so a returned delay shows which path the
// callback took. With bind_msec at its maximum, PROTOCOL_Binding reports -1 until binding ends.
// Members not named here keep their defaults, and tests override them one by one.
Nrf24ToyDesc make_desc() {
    return Nrf24ToyDesc{
        .packet_len = 3,
        .packets_per_hop = 3,
        .bind_packets = 2,
        .start_counter = 7,
        .bind_msec = 0xFFFFFFFF,
        .first_delay = 1000,
        .step_delay = 150,
        .retry_delay = 50,
        .period = 2000,
        .chip_setup = fake_setup,
        .chip_second = fake_second,
        .build = fake_build,
        .data_tick = fake_tick,
        .bind_done = fake_bind_done,
        .write = nullptr,
    };
}

class Skeleton : public ::testing::Test {
protected:
    ProtocolHarness h;
    Nrf24ToyDesc desc = make_desc();
    void SetUp() override {
        setups = seconds = ticks = binds_done = writes = 0;
        NRF24L01_Initialize();
    }
    // The log is emptied last, so what a test reads afterwards comes from its own calls and not
    // from initialisation or chip setup. An empty hop list is allowed.
    void Start(bool bind, std::initializer_list<uint8_t> hops = {10, 20, 30}) {
        NRF24TOY_Start(desc, bind);
        const Bytes v(hops);
        NRF24TOY_SetHops(v);
        h.Take();
    }
};

TEST_F(Skeleton, BindPhaseThenData) {
    Start(true);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // Start returns no delay, so the first one is read back as the timer's deadline minus the
    // current time.
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 1000u);
    uint32_t delay = 0;
    auto t = h.RunCallback(&delay);
    EXPECT_EQ(delay, 150u);
    EXPECT_EQ(seconds, 1);
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
    EXPECT_EQ(NRF24TOY_State().phase, NRF24_BIND);

    // The state is read after each call. The second bind packet still starts with 0xB1, but the
    // same call already leaves the phase at data and binding at 0, with no extra call in between.
    const struct {
        uint8_t first;
        uint8_t phase;
        int binding;
    } steps[] = {{0xB1, NRF24_BIND, -1}, {0xB1, NRF24_DATA, 0}, {0xDA, NRF24_DATA, 0}, {0xDA, NRF24_DATA, 0}};
    for (const auto& s : steps) {
        t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 2000u);
        const auto p = SentPackets(t, CHIP);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].size(), 3u);
        EXPECT_EQ(p[0][0], s.first);
        EXPECT_EQ(NRF24TOY_State().phase, s.phase);
        EXPECT_EQ(PROTOCOL_Binding(), s.binding);
    }
    EXPECT_EQ(binds_done, 1);
    EXPECT_EQ(ticks, 2);  // data calls only
    // Bind and data packets share one counter: 2 + 2.
    EXPECT_EQ(NRF24TOY_State().packet_counter, 4u);
}

TEST_F(Skeleton, StartWithoutBinding) {
    Start(false);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(NRF24TOY_State().counter, 7);
    // This call sends nothing. It goes from the setup step straight to the data phase.
    h.RunCallback();
    EXPECT_EQ(NRF24TOY_State().phase, NRF24_DATA);
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 1)[0], 0xDA);
    EXPECT_FALSE(last_bind);
    EXPECT_EQ(binds_done, 0);
}

// Three packets on each of three channels make a round of 9, so packets 10 to 12 are back on
// channel 10. The channel is written for every packet, even when it has not changed, hence 12
// writes.
TEST_F(Skeleton, HopsPerChannelAndWraps) {
    Start(false);
    h.RunCallback();
    Transactions log;
    h.RunPackets(12, CHIP, &log, 2);
    const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
    const std::vector<Bytes> expected = {{10}, {10}, {10}, {20}, {20}, {20},
                                         {30}, {30}, {30}, {10}, {10}, {10}};
    EXPECT_EQ(rf, expected);
}

// Without hops the skeleton must not write RF_CH at all, so a protocol on a fixed channel keeps
// the one it has tuned itself.
TEST_F(Skeleton, NoHopListKeepsTheChannel) {
    Start(false, {});
    h.RunCallback();
    Transactions log;
    h.RunPackets(3, CHIP, &log, 2);
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_05_RF_CH).empty());
}

TEST_F(Skeleton, LongHopListIsCut) {
    NRF24TOY_Start(desc, false);
    // Eight entries more than the limit; the excess is dropped and the start of the list is still
    // accepted.
    const Bytes many(NRF24_MAX_HOPS + 8, 5);
    NRF24TOY_SetHops(many);
    EXPECT_EQ(NRF24TOY_State().hop_count, NRF24_MAX_HOPS);
}

// A round is 3 channels of 3 packets. The power changes after packet 2, stays pending through
// packet 8 and is written once with packet 9. The last 9 packets cover another full round to show
// that an unchanged power is not written again.
TEST_F(Skeleton, PowerAppliedOncePerHopRound) {
    Start(false);
    h.RunCallback();
    h.RunPackets(2, CHIP);
    Model.tx_power = static_cast<TxPower>(4);
    Transactions log;
    h.RunPackets(6, CHIP, &log, 2);  // packets 3..8
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).empty());
    log.clear();
    h.RunPackets(1, CHIP, &log, 2);  // the 9th ends the round
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).size(), 1u);
    EXPECT_EQ(NRF24TOY_State().tx_power, 4);
    log.clear();
    h.RunPackets(9, CHIP, &log, 2);  // unchanged: no further writes
    EXPECT_TRUE(WritesOf(log, CHIP, NRF24L01_06_RF_SETUP).empty());
}

TEST_F(Skeleton, WaitsForTheChipAndUsesTheWriteHook) {
    desc.write = fake_write;
    Start(false);
    h.RunCallback();
    h.NextPacket(CHIP, nullptr, 1);
    EXPECT_EQ(writes, 1);
    // 0x0E has neither the sent bit (0x20) nor the retry bit (0x10), so the chip counts as busy:
    // the call sends nothing and asks to be called again after retry_delay. 0x2E below adds the
    // sent bit and lets the next packet out.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x0E);
    uint32_t delay = 0;
    EXPECT_TRUE(SentPackets(h.RunCallback(&delay), CHIP).empty());
    EXPECT_EQ(delay, 50u);
    // One tick came with the packet and one with the waiting call, so a tick hook must not assume
    // that a packet follows it.
    EXPECT_EQ(ticks, 2);  // the data tick runs on waiting calls too
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x2E);
    EXPECT_EQ(SentPackets(h.RunCallback(&delay), CHIP).size(), 1u);
    EXPECT_EQ(delay, 2000u);
    EXPECT_EQ(writes, 2);
}

// Only the size is compared, since fake_build fills just 3 bytes whatever the length.
TEST_F(Skeleton, OverlongPacketLengthIsCut) {
    desc.packet_len = 200;
    Start(false);
    h.RunCallback();
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 1).size(), NRF24_MAX_PACKET);
}

TEST_F(Skeleton, StopResetsTheChip) {
    Start(false);
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(NRF24TOY_Stop(), 1);
    EXPECT_FALSE(h.TimerRunning());
    // 0x08 leaves the power-up bit (0x02) of CONFIG clear, so the chip is powered down.
    EXPECT_EQ(WritesOf(h.Take(), CHIP, NRF24L01_00_CONFIG), (std::vector<Bytes>{{0x08}}));
}

uint8_t tuned_bind, tuned_data;
// Each phase has its own running number, returned before it is raised, so the channels show both
// which phase asked and how often. SetUp does not reset them; the test sets their start values.
uint8_t fake_tune(bool bind) { return bind ? tuned_bind++ : tuned_data++; }
int prepares, after_writes;
void fake_prepare() { prepares++; }
void fake_after_write() { after_writes++; }
// Adds 1 to the skeleton's delay, so 2001 instead of 2000 proves that this callback ran.
uint16_t fake_callback() { return static_cast<uint16_t>(NRF24TOY_Callback() + 1); }

// The shape of the XN297 toy protocols: a silent first call, bind packets
// while any are left, a silent call that ends binding, no wait for the chip,
// channels picked by the protocol, power applied after any packet.
TEST_F(Skeleton, SilentStartAndSilentBindEnd) {
    desc.shape.start = Nrf24Start::Silent;
    // The silent first call answers step_delay, so this spaces it like the calls after it.
    desc.step_delay = desc.period;
    desc.shape.bind_end = Nrf24BindEnd::SilentCall;
    desc.shape.waits_for_chip = false;
    desc.shape.power_rule = Nrf24PowerRule::EachPacket;
    desc.tune = fake_tune;
    desc.prepare = fake_prepare;
    desc.after_write = fake_after_write;
    tuned_bind = 40;
    tuned_data = 60;
    prepares = after_writes = 0;
    Start(true);
    uint32_t delay = 0;
    auto t = h.RunCallback(&delay);
    EXPECT_TRUE(t.empty());
    // Unlike the default first step, the silent one skips chip_second.
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(delay, 2000u);
    Transactions log;
    for (int i = 0; i < 2; i++) {
        t = h.RunCallback(&delay);
        EXPECT_EQ(SentPackets(t, CHIP).size(), 1u);
        log.insert(log.end(), t.begin(), t.end());
    }
    // Both bind packets are out, yet binding lasts until the following silent call.
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    t = h.RunCallback(&delay);  // no bind packets left: binding ends, nothing sent
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(binds_done, 1);
    Model.tx_power = static_cast<TxPower>(4);
    t = h.RunCallback(&delay);
    log.insert(log.end(), t.begin(), t.end());
    // The tune hook wins over the loaded hops 10, 20 and 30. It is asked once per packet, so the
    // silent calls use up no channel.
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{40}, {41}, {60}}));
    EXPECT_EQ(WritesOf(t, CHIP, NRF24L01_06_RF_SETUP).size(), 1u);        // not waiting for a hop round
    for (const auto& tr : log) EXPECT_NE(tr.out[0], NRF24L01_07_STATUS);  // never polled
    // Five calls were made but only three sent a packet; both hooks follow packets, not calls.
    EXPECT_EQ(prepares, 3);
    EXPECT_EQ(after_writes, 3);
}

TEST_F(Skeleton, StartStepNoneBindsOnTheFirstCallAndOwnCallbackRuns) {
    desc.shape.start = Nrf24Start::Direct;
    desc.callback = fake_callback;
    desc.shape.power_rule = Nrf24PowerRule::EachDataPacket;
    Start(true);
    Model.tx_power = static_cast<TxPower>(4);
    uint32_t delay = 0;
    const auto t = h.RunCallback(&delay);
    EXPECT_EQ(delay, 2001u);
    EXPECT_EQ(SentPackets(t, CHIP).size(), 1u);
    EXPECT_TRUE(WritesOf(t, CHIP, NRF24L01_06_RF_SETUP).empty());  // bind packets leave the power
    EXPECT_TRUE(last_bind);
    // The second and last bind packet, so the next call sends the first data packet and may write
    // the power.
    h.RunCallback();
    const auto d = h.RunCallback();
    EXPECT_FALSE(last_bind);
    EXPECT_EQ(WritesOf(d, CHIP, NRF24L01_06_RF_SETUP).size(), 1u);
}

TEST(Nrf24Helpers, StickByteAndDirection) {
    struct Case {
        int32_t v;
        uint8_t byte, dir;
    };
    // Values outside -10000..10000 are limited first. The steps around centre are uneven: -40
    // already gives 127, while 40 still gives 128 and 79 gives 129. In the direction form, bytes
    // from 128 up pass unchanged with the top bit set, and lower ones become 127 minus the byte,
    // so 0 turns into 127 and 127 into 0.
    const Case cases[] = {
        {0, 128, 0x80},   {-10000, 0, 127}, {10000, 255, 255}, {INT32_MIN, 0, 127}, {INT32_MAX, 255, 255},
        {-39, 128, 0x80}, {-40, 127, 0},    {39, 128, 0x80},   {40, 128, 0x80},     {79, 129, 129},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NRF24_StickByte(c.v), c.byte) << c.v;
        EXPECT_EQ(NRF24_DirMagnitude(NRF24_StickByte(c.v)), c.dir) << c.v;
    }
}

TEST(Nrf24Helpers, SwitchesAndFlags) {
    ProtocolHarness h;
    h.Reset(0, 8);
    for (auto& c : Channels) c = 0;
    Channels[5] = 1;       // channel 6 on
    Channels[7] = 10000;   // channel 8 on
    Channels[8] = 10000;   // channel 9 on, beyond the model's 8
    Channels[15] = 10000;  // channel 16
    EXPECT_TRUE(NRF24_SwitchOn(6));
    EXPECT_FALSE(NRF24_SwitchOn(7));
    EXPECT_TRUE(NRF24_SwitchOn(8, 7));
    EXPECT_FALSE(NRF24_SwitchOn(8, 8));
    EXPECT_FALSE(NRF24_SwitchOn(9, 8));
    EXPECT_TRUE(NRF24_SwitchOn(16));
    EXPECT_FALSE(NRF24_SwitchOn(0));
    EXPECT_FALSE(NRF24_SwitchOn(17));
    constexpr Nrf24FlagBit bits[] = {{6, 0, 0x01}, {7, 0, 0x02}, {8, 7, 0x04}, {9, 8, 0x08}, {99, 0, 0x10}};
    // Channel 6 gives 0x01 and channel 8 gives 0x04. Channel 7 is off, channel 9 fails its limit
    // and 99 does not exist.
    EXPECT_EQ(NRF24_Flags(bits), 0x05);
}
}  // namespace

// The send path in order: framing configured, channel, STATUS cleared, FIFO
// flushed, the packet written as many times as asked.
TEST_F(Skeleton, SendPathOrderAndRepeatedWrites) {
    desc.shape.framing = Nrf24Framing::Plain;
    desc.shape.configure = 0x0E;
    desc.shape.clear_status = true;
    desc.writes = 3;
    Start(false, {42});
    h.RunCallback();
    const Transactions t = h.RunCallback();
    // CONFIG <- 0x0E, RF_CH <- 42, STATUS <- 0x70, flush (0xE1), three payloads (0xA0).
    std::vector<uint8_t> order;
    for (const auto& tr : OfChip(t, CHIP)) order.push_back(Sent(tr)[0]);
    const std::vector<uint8_t> expected = {0x20 | NRF24L01_00_CONFIG,
                                           0x20 | NRF24L01_05_RF_CH,
                                           0x20 | NRF24L01_07_STATUS,
                                           0xE1,
                                           0xA0,
                                           0xA0,
                                           0xA0};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(SentPackets(t, CHIP).size(), 3u);
    // Three writes of the same payload still count as one packet.
    EXPECT_EQ(NRF24TOY_State().packet_counter, 1u);
}

// Through the XN297 emulation the chip is handed the framed packet: address,
// whitened payload and CRC, longer than the 3 payload bytes.
TEST_F(Skeleton, Xn297FramingFramesThePacket) {
    desc.shape.framing = Nrf24Framing::Xn297;
    Start(false, {5});
    h.RunCallback();
    const auto p = SentPackets(h.RunCallback(), CHIP);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_GT(p[0].size(), 3u);
    EXPECT_EQ(writes, 0);
}

// A hop list longer than 255 steps (64 channels, 5 packets each) still walks
// every channel in order.
TEST_F(Skeleton, WideHopStep) {
    desc.packets_per_hop = 5;
    NRF24TOY_Start(desc, false);
    Bytes hops;
    // Each channel is its index plus 1, so a written channel reveals the hop it came from.
    for (int i = 0; i < NRF24_MAX_HOPS; i++) hops.push_back(static_cast<uint8_t>(i + 1));
    NRF24TOY_SetHops(hops);
    h.RunCallback();
    Transactions log;
    h.RunPackets(NRF24_MAX_HOPS * 5 + 1, CHIP, &log, 2);
    const auto rf = WritesOf(log, CHIP, NRF24L01_05_RF_CH);
    ASSERT_EQ(rf.size(), static_cast<size_t>(NRF24_MAX_HOPS * 5 + 1));
    // Packet index 300 belongs to hop 300 / 5 = 60, channel 61. A step counter of 8 bits would
    // have wrapped to 44 and given hop 8, channel 9.
    EXPECT_EQ(rf[5 * 60][0], 61);
    EXPECT_EQ(rf.back()[0], 1);  // round wrapped
}
