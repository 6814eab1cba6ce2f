// The DEVO protocol from the bytes it writes to the CYRF6936: chip set-up,
// bind and data packets, channel groups, failsafe, hopping, binding, and
// received telemetry fed through the receive window.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "hal/serial_bus.h"
#include "model/telemetry.h"
#include "protocol/cyrf6936.h"
#include "protocol/devo_cyrf6936.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_CYRF6936;
// MCU_SerialNumber's first six bytes for txid 0x12345678.
constexpr uint8_t MFG[6] = {0x1C, 0x83, 0xB8, 0xB7, 0x80, 0x38};
constexpr uint8_t SOP0[8] = {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91};
constexpr uint8_t SOP1[8] = {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F};
constexpr int32_t FIXED_ID = 0x123456;
constexpr int16_t OPT_ON = 0, OPT_X350 = 1, OPT_OFF = 2;

Bytes dewhiten(Bytes p) {
    for (size_t i = 1; i < p.size(); i++) p[i] ^= MFG[(i - 1) % 4];
    return p;
}

class Devo : public ::testing::Test {
protected:
    ProtocolHarness h;

    void SetUp() override {
        Transmitter.txid = 0x12345678;
        Model.protocol = PROTOCOL_DEVO;
        DEVO_SetTelemetrySimulation(false);
    }
    void TearDown() override { DEVO_SetTelemetrySimulation(true); }

    void Start(int32_t fixed_id = FIXED_ID, int channels = 8, int16_t telemetry = OPT_ON) {
        Transmitter.txid = 0x12345678;
        Model.fixed_id = fixed_id;
        Model.num_channels = static_cast<uint8_t>(channels);
        Model.protocol_opts[0] = telemetry;
        h.StartDirect(DEVO_Cmds);
        h.Take();
    }

    // The next packet(s) handed to the chip; a DEVO packet is never more than
    // four callbacks away.
    Bytes NextPacket(Transactions* log = nullptr) {
        Bytes p = h.NextPacket(CHIP, log, 4);
        if (p.empty()) p.resize(16);  // already a failure; keeps the checks in range
        return p;
    }
    std::vector<Bytes> Packets(int n, Transactions* log = nullptr) {
        std::vector<Bytes> out;
        for (int i = 0; i < n; i++) out.push_back(NextPacket(log));
        return out;
    }
    // Runs to the receive window after the first packet on a channel.
    void RunToReceiveWindow() {
        uint32_t delay = 0;
        h.RunCallback(&delay);
        ASSERT_EQ(delay, 900u);
        const auto t = h.RunCallback(&delay);
        ASSERT_EQ(delay, 1300u);
        ASSERT_EQ(WritesOf(t, CHIP, CYRF_RX_CTRL), (std::vector<Bytes>{{0x80}}));
    }
};

TEST_F(Devo, ChipSetUpAndFirstDelay) {
    Transmitter.txid = 0;
    Model.fixed_id = FIXED_ID;
    h.StartDirect(DEVO_Cmds);
    const auto log = h.Take();
    const auto w = RegisterWrites(log, CHIP);
    const std::vector<RegWrite> init = {
        {0x1D, {0x38}}, {0x03, {0x0F}}, {0x06, {0x4A}}, {0x0B, {0x00}}, {0x10, {0xA4}}, {0x11, {0x05}},
        {0x12, {0x0E}}, {0x1B, {0x55}}, {0x1C, {0x05}}, {0x32, {0x3C}}, {0x35, {0x14}}, {0x39, {0x01}},
        {0x1E, {0x10}}, {0x1F, {0x00}}, {0x01, {0x10}}, {0x27, {0x02}}, {0x28, {0x02}},
    };
    ASSERT_GT(w.size(), init.size() + 8);
    EXPECT_EQ(std::vector<RegWrite>(w.begin(), w.begin() + init.size()), init);
    // The chip's identifier, then transmit mode with the binding code and seed 0.
    EXPECT_EQ(w[17], (RegWrite{CYRF_MFG_ID, {0xFF}}));
    EXPECT_EQ(w[18], (RegWrite{CYRF_MFG_ID, {0x00}}));
    EXPECT_EQ(w[19], (RegWrite{CYRF_XACT_CFG, {0x28}}));
    EXPECT_EQ(w[21], (RegWrite{CYRF_CRC_SEED_LSB, {0x00}}));
    EXPECT_EQ(w[22], (RegWrite{CYRF_CRC_SEED_MSB, {0x00}}));
    EXPECT_EQ(w[23], (RegWrite{CYRF_SOP_CODE, Bytes(SOP0, SOP0 + 8)}));
    // Tuned to the first hop channel; the first call 2400 after the start.
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_CHANNEL).size(), 81u);
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_CHANNEL).back(), Bytes{4});
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 2400u);
}

TEST_F(Devo, IdentifierDerivedFromChannelsAndSerialNumber) {
    Start(0);
    // (4 ^ 1C ^ B7) << 16 | (8 ^ 83 ^ 80) << 8 | (12 ^ B8 ^ 38), modulo 1000000
    EXPECT_EQ(DEVO_Cmds(CMD_CURRENT_ID), 0xAF0B8C % 1000000);
    EXPECT_LT(DEVO_Cmds(CMD_CURRENT_ID), 1000000);
    // From the chip's own identifier (all zero on the echoing bus).
    Transmitter.txid = 0;
    Model.fixed_id = 0;
    h.StartDirect(DEVO_Cmds);
    EXPECT_EQ(DEVO_Cmds(CMD_CURRENT_ID), 0x04080C);
    Start(FIXED_ID);
    EXPECT_EQ(DEVO_Cmds(CMD_CURRENT_ID), FIXED_ID);
}

TEST_F(Devo, AutoBindSendsBindAndDataPacketsThenTheBoundCode) {
    Start(0);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    const uint32_t id = 0xAF0B8C % 1000000;  // 0x0732CC
    const auto p = Packets(4);
    // Bind packets are not whitened.
    const Bytes bind1 = {0x8A,
                         3,
                         0,
                         4,
                         8,
                         12,
                         0x1C,
                         0x83,
                         0xB8,
                         0xB7,
                         0x03,
                         8,
                         12,
                         static_cast<uint8_t>((id & 0xFF) ^ 0x1C),
                         static_cast<uint8_t>(((id >> 8) & 0xFF) ^ 0x83),
                         static_cast<uint8_t>((id >> 16) ^ 0xB8)};
    EXPECT_EQ(p[0], bind1);
    EXPECT_EQ(p[2][1], 1);      // counter
    EXPECT_EQ(p[2][10], 0x01);  // packets left on this channel
    for (int i : {1, 3}) {
        const Bytes d = dewhiten(p[i]);
        EXPECT_EQ(d[0], 0x8B + (i == 3 ? 1 : 0)) << i;
        EXPECT_EQ(d[10], 3 - i) << i;  // auto-bound: no bind flags
        EXPECT_EQ(d[13] | d[14] << 8 | d[15] << 16, static_cast<int>(id)) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The callback after the fourth packet switches to the bound code and seed.
    const auto t = h.RunCallback();
    EXPECT_EQ(WritesOf(t, CHIP, CYRF_SOP_CODE), (std::vector<Bytes>{Bytes(SOP1, SOP1 + 8)}));
    EXPECT_EQ(WritesOf(t, CHIP, CYRF_CRC_SEED_LSB), (std::vector<Bytes>{{0xD6}}));
    EXPECT_EQ(WritesOf(t, CHIP, CYRF_CRC_SEED_MSB), (std::vector<Bytes>{{0xD6}}));
    // Then SEQ_DATA_3: seven data packets and the failsafe packet.
    const auto next = Packets(8);
    for (int i = 0; i < 7; i++) EXPECT_NE(dewhiten(next[i])[0] & 0x0F, 0x07) << i;
    EXPECT_EQ(dewhiten(next[7])[0], 0x87);
}

TEST_F(Devo, DataPacketLayout) {
    Start(FIXED_ID, 12);
    const int32_t values[12] = {10000, -15000, 0, 5000, -1, 9999, -10000, 15000, 1, -2, 20000, -7};
    memcpy(Channels, values, sizeof values);
    const auto p = Packets(4);
    const Bytes d0 = dewhiten(p[0]);
    EXPECT_EQ(d0, (Bytes{0xCB, 0x40, 0x06, 0x60, 0x09, 0x00, 0x00, 0x20, 0x03, 0x4B, 0x83, 8, 12, 0x56, 0x34,
                         0x12}));
    const Bytes d1 = dewhiten(p[1]);
    // -1 truncates to 0 and carries no sign; -100 % and +150 % pass as 1600 and 2400.
    EXPECT_EQ(d1, (Bytes{0xCC, 0x00, 0x00, 0x3F, 0x06, 0x40, 0x06, 0x60, 0x09, 0x2B, 0x82, 8, 12, 0x56, 0x34,
                         0x12}));
    const Bytes d2 = dewhiten(p[2]);
    EXPECT_EQ(d2, (Bytes{0xCD, 0x00, 0x00, 0x00, 0x00, 0x80, 0x0C, 0x01, 0x00, 0x1B, 0x81, 8, 12, 0x56, 0x34,
                         0x12}));
    EXPECT_EQ(dewhiten(p[3])[0], 0xCB);
    EXPECT_EQ(dewhiten(p[3])[10], 0x80);
    // Whitening: byte i XOR identifier byte (i - 1) mod 4.
    EXPECT_EQ(p[0][1], 0x40 ^ MFG[0]);
    EXPECT_EQ(p[0][5], 0x00 ^ MFG[0]);
    EXPECT_EQ(p[0][0], 0xCB);
}

TEST_F(Devo, ChannelCountRoundsUpToGroupsOfFour) {
    const struct {
        int model_channels;
        std::vector<uint8_t> types;
    } cases[] = {
        {5, {0x8B, 0x8C, 0x8B, 0x8C}}, {8, {0x8B, 0x8C, 0x8B, 0x8C}},   {9, {0xCB, 0xCC, 0xCD, 0xCB}},
        {1, {0x4B, 0x4B, 0x4B, 0x4B}}, {200, {0xCB, 0xCC, 0xCD, 0xCB}},  // a count beyond the protocol is
                                                                         // limited to 12
    };
    for (const auto& c : cases) {
        Start(FIXED_ID, c.model_channels);
        std::vector<uint8_t> types;
        for (const auto& p : Packets(4)) types.push_back(p[0]);
        EXPECT_EQ(types, c.types) << c.model_channels << " channels";
    }
    // Channels 6 to 8 of a 5-channel model carry what Channels holds.
    Start(FIXED_ID, 5);
    Channels[6] = 5000;
    const Bytes d = dewhiten(Packets(2)[1]);
    EXPECT_EQ(d[5] | d[6] << 8, 800);
}

TEST_F(Devo, FailsafePackets) {
    Start(FIXED_ID, 12);
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -50;
    Model.limits[2].flags = CH_FAILSAFE_EN | CH_REVERSE;
    Model.limits[2].failsafe = 100;
    Model.limits[3].failsafe = 77;  // not enabled
    Model.limits[8].flags = CH_FAILSAFE_EN;
    Model.limits[8].failsafe = 30;
    const auto p = Packets(30);
    std::vector<int> failsafe_at;
    for (int i = 0; i < 30; i++)
        if ((p[i][0] & 0x0F) < 0x0B) failsafe_at.push_back(i);
    EXPECT_EQ(failsafe_at, (std::vector<int>{9, 19, 29}));
    const Bytes lower = dewhiten(p[9]);
    EXPECT_EQ(Bytes(lower.begin(), lower.begin() + 10), (Bytes{0xC7, 0xCE, 0, 100, 0, 0, 0, 0, 0, 0xA0}));
    const Bytes upper = dewhiten(p[19]);
    EXPECT_EQ(upper[0], 0xC8);
    EXPECT_EQ(Bytes(upper.begin() + 1, upper.begin() + 5), (Bytes{30, 0, 0, 0}));
    EXPECT_EQ(upper[9], 0x80);
    EXPECT_EQ(dewhiten(p[29])[0], 0xC7);
    // Data packets go on with their channel groups across the failsafe packet.
    EXPECT_EQ(p[8][0], 0xCD);
    EXPECT_EQ(p[10][0], 0xCB);

    // With 8 channels or fewer only the lower half is ever sent; channels the
    // model does not have carry nothing.
    Start(FIXED_ID, 2);
    const auto q = Packets(20);
    EXPECT_EQ(dewhiten(q[9])[0], 0x47);
    EXPECT_EQ(dewhiten(q[19])[0], 0x47);
    EXPECT_EQ(dewhiten(q[9])[9], 0x80);  // limits[2] is enabled but not in the model
}

TEST_F(Devo, HopsEveryFourPacketsAndListensAfterThreeOfThem) {
    Start(FIXED_ID);
    Transactions log;
    const auto p = Packets(13, &log);
    // Channels 4, 8, 12 on the echoing bus; bytes 11-12 name the next two.
    const uint8_t expect_next[3][2] = {{8, 12}, {12, 4}, {4, 8}};
    for (int i = 0; i < 12; i++) {
        const Bytes d = dewhiten(p[i]);
        EXPECT_EQ(d[10], 0x80 | (3 - i % 4)) << i;
        EXPECT_EQ(d[11], expect_next[i / 4][0]) << i;
        EXPECT_EQ(d[12], expect_next[i / 4][1]) << i;
    }
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_CHANNEL), (std::vector<Bytes>{{8}, {12}, {4}}));
    // Receive windows after packets 1-3 of each channel, none after the 4th.
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_RX_CTRL).size(), 9u);
}

TEST_F(Devo, PlainCycleWithoutTelemetry) {
    Start(FIXED_ID, 8, OPT_OFF);
    EXPECT_EQ(DEVO_Cmds(CMD_TELEMETRY_STATE), 0);
    // The emulated chip reports every packet sent: a hop every four packets,
    // every call 1200 later, no receive windows.
    Transactions log;
    for (int i = 0; i < 16; i++) {
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        log.insert(log.end(), t.begin(), t.end());
        EXPECT_EQ(delay, 1200u);
    }
    EXPECT_EQ(SentPackets(log, CHIP).size(), 8u);
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_CHANNEL), (std::vector<Bytes>{{8}, {12}}));
    EXPECT_TRUE(WritesOf(log, CHIP, CYRF_RX_CTRL).empty());
    // One status read per packet: the first already reports completion.
    size_t status_reads = 0;
    for (const auto& t : OfChip(log, CHIP)) status_reads += t.len == 2 && t.out[0] == CYRF_TX_IRQ_STATUS;
    EXPECT_EQ(status_reads, 8u);

    // A transmission that never completes: the module waits, 21 reads a
    // packet, and neither hops nor takes the bound code.
    Start(0, 8, OPT_OFF);
    h.SetRegister(CHIP, CYRF_TX_IRQ_STATUS, 0x00);
    log.clear();
    Packets(12, &log);
    h.RunCallback();
    EXPECT_TRUE(WritesOf(log, CHIP, CYRF_CHANNEL).empty());
    EXPECT_TRUE(WritesOf(log, CHIP, CYRF_SOP_CODE).empty());
}

TEST_F(Devo, AutoBindWithoutTelemetryTakesTheBoundCodeAndHops) {
    Start(0, 8, OPT_OFF);
    Transactions log;
    const auto p = Packets(4, &log);
    EXPECT_EQ(p[0][0], 0x8A);
    EXPECT_EQ(p[2][0], 0x8A);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // The completion check after the fourth packet: bound code, seed, and the
    // hop of the first channel's fourth packet.
    const auto t = h.RunCallback();
    EXPECT_EQ(WritesOf(t, CHIP, CYRF_SOP_CODE), (std::vector<Bytes>{Bytes(SOP1, SOP1 + 8)}));
    EXPECT_EQ(WritesOf(t, CHIP, CYRF_CRC_SEED_LSB), (std::vector<Bytes>{{0xD6}}));
    EXPECT_EQ(WritesOf(t, CHIP, CYRF_CHANNEL), (std::vector<Bytes>{{8}}));
    EXPECT_EQ(WritesOf(log, CHIP, CYRF_SOP_CODE).size(), 0u);
}

TEST_F(Devo, BindRequestFlagsFourPackets) {
    Start(FIXED_ID);
    Packets(2);
    Model.fixed_id = 0x654321;
    EXPECT_EQ(DEVO_Cmds(CMD_BIND), 0);
    EXPECT_NE(PROTOCOL_Binding(), 0);
    Transactions log;
    const auto p = Packets(6, &log);
    for (int i = 0; i < 6; i++) {
        const Bytes d = dewhiten(p[i]);
        EXPECT_EQ(d[10] & 0xC0, i < 4 ? 0xC0 : 0x80) << i;
        EXPECT_EQ(d[13] | d[14] << 8 | d[15] << 16, 0x654321) << i;
    }
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // No receive windows while binding.
    EXPECT_LE(WritesOf(log, CHIP, CYRF_RX_CTRL).size(), 2u);
}

TEST_F(Devo, StuckTransmitterIsResetOnItsChannel) {
    for (const bool by_ctrl : {false, true}) {
        Start(FIXED_ID);
        if (by_ctrl)
            h.SetRegister(CHIP, CYRF_TX_CTRL, 0x80);  // still sending
        else
            h.SetRegister(CHIP, CYRF_TX_IRQ_STATUS, 0x20);  // error, not complete
        h.RunCallback();
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 1500u);
        const auto w = RegisterWrites(t, CHIP);
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w[0], (RegWrite{CYRF_MODE_OVERRIDE, {0x38}}));  // set up again
        EXPECT_EQ(WritesOf(t, CHIP, CYRF_CHANNEL), (std::vector<Bytes>{{4}}));
        EXPECT_TRUE(WritesOf(t, CHIP, CYRF_RX_CTRL).empty());
        h.ClearRegister(CHIP, CYRF_TX_CTRL);
        h.ClearRegister(CHIP, CYRF_TX_IRQ_STATUS);
    }
}

// A telemetry packet as it arrives: whitened with the transmitter's identifier.
Bytes received(uint8_t type, Bytes payload, uint32_t id = FIXED_ID) {
    Bytes p(16);
    p[0] = type;
    for (size_t i = 0; i < payload.size() && i < 12; i++) p[1 + i] = payload[i];
    p[13] = id & 0xFF;
    p[14] = (id >> 8) & 0xFF;
    p[15] = (id >> 16) & 0xFF;
    for (int i = 1; i < 16; i++) p[i] ^= MFG[(i - 1) % 4];
    return p;
}

bool updated(int n) { return (Telemetry.updated[n / 32] >> (n % 32)) & 1; }

TEST_F(Devo, ReceivedTelemetry) {
    Bytes oversized = received('0', {42});
    oversized.resize(40, 0x99);
    const struct {
        const char* name;
        uint8_t irq;
        uint8_t count;
        Bytes buffer;
        int32_t volt1;          // expected TelemetryV1 afterwards
        size_t left_in_buffer;  // bytes the window did not read
    } cases[] = {
        {"valid", 0x02, 16, received('0', {50}), 50, 0},
        {"another transmitter", 0x02, 16, received('0', {50}, FIXED_ID + 1), 0, 0},
        {"wrong type", 0x02, 16, received('A', {50}), 0, 0},
        {"truncated", 0x02, 10, received('0', {50}), 0, 6},
        {"empty", 0x02, 0, received('0', {50}), 0, 16},
        {"oversized count", 0x02, 200, oversized, 42, 24},
        {"receive error", 0x03, 16, received('0', {50}), 0, 16},
        {"not complete", 0x00, 16, received('0', {50}), 0, 16},
        {"bit 2 set", 0x06, 16, received('0', {50}), 0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.Reset();
        Model.protocol = PROTOCOL_DEVO;
        Start(FIXED_ID);
        RunToReceiveWindow();
        if ((c.irq & 0x03) == 0x02)
            h.QueueRead(CHIP, CYRF_RX_IRQ_STATUS, {c.irq, c.irq});
        else
            h.QueueRead(CHIP, CYRF_RX_IRQ_STATUS, {c.irq});
        h.QueueRead(CHIP, CYRF_RX_COUNT, {c.count});
        h.QueueRead(CHIP, CYRF_RX_BUFFER, c.buffer);
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 200u);
        EXPECT_EQ(Telemetry.value[TELEM_DEVO_VOLT1], c.volt1);
        EXPECT_EQ(updated(TELEM_DEVO_VOLT1), c.volt1 != 0);
        EXPECT_EQ(h.Pending(CHIP, CYRF_RX_BUFFER), c.left_in_buffer);
        EXPECT_EQ(h.Pending(CHIP, CYRF_RX_IRQ_STATUS), 0u);
        // Back to transmit after the window.
        EXPECT_EQ(WritesOf(t, CHIP, CYRF_XACT_CFG).back(), Bytes{0x28});
    }
}

TEST_F(Devo, X350OptionReadsDecimalDegrees) {
    for (const int16_t opt : {OPT_ON, OPT_X350}) {
        h.Reset();
        Model.protocol = PROTOCOL_DEVO;
        Start(FIXED_ID, 8, opt);
        RunToReceiveWindow();
        h.QueueRead(CHIP, CYRF_RX_IRQ_STATUS, {0x02, 0x02});
        h.QueueRead(CHIP, CYRF_RX_COUNT, {16});
        const char* text = "4530.1234N";
        h.QueueRead(CHIP, CYRF_RX_BUFFER, received('3', Bytes(text, text + 10)));
        h.RunCallback();
        EXPECT_EQ(Telemetry.latitude, opt == OPT_X350 ? 163084442 : 163807404);
        EXPECT_TRUE(updated(TELEM_GPS_LAT));
    }
}

TEST_F(Devo, SimulatedTelemetryMarksEverything) {
    DEVO_SetTelemetrySimulation(true);
    Start(FIXED_ID);
    RunToReceiveWindow();
    h.RunCallback();
    EXPECT_EQ(Telemetry.updated[0], 0xFFu);
    EXPECT_EQ(Telemetry.updated[1], 0xFFu);
    EXPECT_EQ(Telemetry.updated[2], 0xFFu);
}

TEST_F(Devo, CommandAnswers) {
    Start(FIXED_ID);
    EXPECT_EQ(DEVO_Cmds(CMD_AUTOBIND_ENABLED), 0);
    Model.fixed_id = 0;
    EXPECT_EQ(DEVO_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(DEVO_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(DEVO_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(DEVO_Cmds(CMD_TELEMETRY_TYPE), TELEM_DEVO);
    EXPECT_EQ(DEVO_Cmds(CMD_RESET_TELEMETRY), 0);
    for (int16_t opt : {OPT_ON, OPT_X350, OPT_OFF}) {
        Model.protocol_opts[0] = opt;
        EXPECT_EQ(DEVO_Cmds(CMD_TELEMETRY_STATE), opt == OPT_OFF ? 0 : 1);
    }
    const ProtoOptionTable opts = PROTO_OptionsFrom(DEVO_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    const char* const expect[] = {"Telemetry", "On", "X350", "Off"};
    for (int i = 0; i < 4; i++) EXPECT_STREQ(opts[i], expect[i]);
    EXPECT_EQ(opts[4], nullptr);
    EXPECT_EQ(opts[5], nullptr);

    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(DEVO_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(DEVO_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(Devo, RunsThroughTheManager) {
    Model.fixed_id = FIXED_ID;
    Model.num_channels = 8;
    h.StartThroughManager(PROTOCOL_DEVO);
    ASSERT_TRUE(h.TimerRunning());
    const auto p = Packets(3);
    EXPECT_EQ(dewhiten(p[0])[0], 0x8B);
    EXPECT_EQ(dewhiten(p[2])[13], 0x56);
    // Changing the option restarts the protocol with the plain cycle.
    Model.protocol_opts[0] = OPT_OFF;
    PROTOCOL_SetOptions();
    uint32_t delay = 0;
    h.RunCallback(&delay);
    EXPECT_EQ(delay, 1200u);
}

TEST_F(Devo, KeepsSendingAcrossTheClockWrap) {
    h.Reset(0xFFFFFFFF - 5000);
    Model.protocol = PROTOCOL_DEVO;
    Start(FIXED_ID);
    const auto p = Packets(6);
    EXPECT_GT(CLOCK_getms(), 0u);
    EXPECT_LT(CLOCK_getms(), 0x80000000u);
    EXPECT_EQ(dewhiten(p[5])[0], 0x8C);
}
}  // namespace
