// The CFlie protocol from what it writes to the nRF24L01 and what it makes of
// scripted acknowledgements: link parameters from the fixed ID, the search,
// commander packets (floats and pulse widths), the log block set-up and the
// telemetry of both modes.
#include <gtest/gtest.h>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/cflie_telemetry.h"
#include "protocol/interface.h"
#include "protocol/nrf24l01.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/two_way_fixture.h"

using namespace two_way;

namespace {
constexpr int OPT_TELEMETRY = 0, OPT_MODE = 1;
const Bytes ADDR = {0xE7, 0xE7, 0xE7, 0xE7, 0xE7};

Bytes le32(uint32_t v) { return {byte_of(v, 0), byte_of(v, 1), byte_of(v, 2), byte_of(v, 3)}; }
Bytes le16(uint16_t v) { return {byte_of(v, 0), byte_of(v, 1)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes r;
    for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
    return r;
}
// Commander packet: 0x30, roll, pitch, yaw as float bits, thrust.
Bytes rpyt(uint32_t roll, uint32_t pitch, uint32_t yaw, uint16_t thrust) {
    return cat({{0x30}, le32(roll), le32(pitch), le32(yaw), le16(thrust)});
}

class Cflie : public TwoWayTest {
protected:
    void Start(int32_t fixed_id, int16_t telemetry = 0, int16_t mode = 0, int channels = 5) {
        Prepare(PROTOCOL_CFLIE, fixed_id, channels);
        Model.protocol_opts[OPT_TELEMETRY] = telemetry;
        Model.protocol_opts[OPT_MODE] = mode;
        Launch(CFlie_Cmds);
    }
    static Bytes Sent(const Transactions& t) { return LastPacket(t); }
    void Answer(const Bytes& a) { AckPayload(a); }
    // A commander packet with the given channels, from the data loop.
    Bytes Command() {
        status(h, ST_ACKED);
        h.QueueRead(CHIP, 0x60, {0});
        return Sent(Call(10000));
    }
};

TEST_F(Cflie, Commands) {
    EXPECT_EQ(CFlie_Cmds(CMD_NUM_CHANNELS), 5);
    Model.protocol_opts[OPT_MODE] = 1;
    EXPECT_EQ(CFlie_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(CFlie_Cmds(CMD_DEFAULT_NUM_CHANNELS), 5);
    EXPECT_EQ(CFlie_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(CFlie_Cmds(CMD_TELEMETRY_STATE), 0);
    Model.protocol_opts[OPT_TELEMETRY] = 2;
    EXPECT_EQ(CFlie_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(CFlie_Cmds(CMD_TELEMETRY_TYPE), TELEM_DSM);
    EXPECT_EQ(CFlie_Cmds(CMD_CHECK_MODULE), 0);
    Model.fixed_id = 155;
    EXPECT_EQ(CFlie_Cmds(CMD_CURRENT_ID), 155);
    CFlie_Cmds(CMD_INIT);
    h.Take();
    EXPECT_EQ(CFlie_Cmds(CMD_DEINIT), 0);
    EXPECT_EQ(RegisterWrites(h.Take(), CHIP), (std::vector<RegWrite>{{0x00, {0x00}}}));
    EXPECT_FALSE(h.TimerRunning());
}

TEST_F(Cflie, LinkFromTheFixedId) {
    struct Case {
        int32_t id;
        uint8_t channel, rf_setup;
    };
    // channel = id mod 100; rate by id / 100: 0 250k, 1 1M, 2 2M.
    const Case cases[] = {{155, 55, 0x07}, {42, 42, 0x27}, {299, 99, 0x0F}};
    for (const auto& c : cases) {
        h.Reset(0, 5);
        Model.fixed_id = c.id;
        Model.tx_power = static_cast<TxPower>(7);
        CFlie_Cmds(CMD_INIT);
        const auto log = h.Take();
        EXPECT_EQ(WritesOf(log, CHIP, 0x05), std::vector<Bytes>{{c.channel}}) << c.id;
        EXPECT_EQ(NRF24L01_RfSetup(), c.rf_setup | 0x06) << c.id;
        EXPECT_EQ(PROTOCOL_Binding(), 0);  // no search
        // A commander packet comes first (telemetry not CRTPLOG).
        EXPECT_EQ(Sent(Call(10000)).size(), 15u);
    }
}

TEST_F(Cflie, ChipSetUp) {
    Model.fixed_id = 0;
    CFlie_Cmds(CMD_INIT);
    const std::vector<RegWrite> expected = {
        {0x07, {0x70}}, {0x00, {0x0E}},  // transmit mode
        {0x00, {0x0E}}, {0x01, {0x01}}, {0x02, {0x01}}, {0x03, {0x03}}, {0x04, {0x13}},
        {0x05, {0x00}}, {0x06, {0x27}}, {0x06, {0x21}},  // 250 kbit/s, power 0
        {0x07, {0x70}}, {0x0A, ADDR},   {0x10, ADDR},   {0x1C, {0x01}}, {0x1D, {0x06}},
    };
    EXPECT_EQ(RegisterWrites(h.Take(), CHIP), expected);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 50000u);
}

// Without an answer the search visits channels 1 .. 126, then 0 .. 126 at the
// next rate (250k, 1M, 2M, 250k ...).
TEST_F(Cflie, SearchWalksChannelsAndRates) {
    Start(0);
    status(h, ST_LOST);
    std::vector<uint8_t> channels;
    std::vector<uint8_t> rates;
    for (int i = 0; i < 126 + 127 + 2; i++) {
        const auto t = Call(10000);
        channels.push_back(WritesOf(t, CHIP, 0x05).at(0)[0]);
        rates.push_back(NRF24L01_RfSetup() & 0x28);
        EXPECT_EQ(Sent(t), Bytes{0xFF});
    }
    for (int i = 0; i < 126; i++) {
        EXPECT_EQ(channels[i], i + 1);
        EXPECT_EQ(rates[i], 0x20);
    }
    for (int i = 0; i < 127; i++) {
        EXPECT_EQ(channels[126 + i], i);
        EXPECT_EQ(rates[126 + i], 0x00);  // 1M
    }
    EXPECT_EQ(channels[253], 0);
    EXPECT_EQ(rates[253], 0x08);  // 2M
    // An answer ends the search; commander packets follow.
    Answer({0xF3});
    Call(10000);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    status(h, ST_ACKED);
    EXPECT_EQ(Command().size(), 15u);
}

// The echoing bus shows both transmit flags: never finished, so the search
// waits for ever.
TEST_F(Cflie, EchoingBusSearchesForEver) {
    h.Reset(0, 5);
    CFlie_Cmds(CMD_INIT);
    Call(10000);
    for (int i = 0; i < 10; i++) Call(500);
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

TEST_F(Cflie, RpytPackets) {
    struct Case {
        int32_t v;
        uint32_t roll, yaw;
        uint16_t thrust;
    };
    // roll = pitch = -v * 65536 / 200 (16.16), yaw = -v * 65536 / 25;
    // thrust = 3t - 30001 as u16 with t limited, 0 at 5999 and below.
    // clang-format off
    const Case cases[] = {
        {-15000, 0x42960000, 0x44160000, 0},      // 75.0, 600.0
        {-10000, 0x42480000, 0x43C80000, 0},      // 50.0, 400.0; 5535 -> 0
        {0, 0, 0, 35535},                         // 0xCF 0x8A
        {5000, 0xC1C80000, 0xC3480000, 50535},    // -25.0, -200.0
        {10000, 0xC2480000, 0xC3C80000, 65535},   // -50.0, -400.0; -1 wraps to full thrust
        {15000, 0xC2960000, 0xC4160000, 65535},   // -75.0, -600.0; thrust limited to +100 %
        {-100, 0x3F000000, 0x40800000, 35235},    // 0.5, 4.0; -300 - 30001 wraps to 35235
    };
    // clang-format on
    Start(100);
    Call(10000);
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.v;
        const Bytes p = Command();
        EXPECT_EQ(p, rpyt(c.roll, c.roll, c.yaw, c.thrust)) << c.v;
    }
    Channels[0] = Channels[1] = Channels[3] = 0;
    Channels[2] = 0;
    const Bytes centred = Command();
    EXPECT_EQ(Bytes(centred.end() - 2, centred.end()), (Bytes{0xCF, 0x8A}));
    // 16.16 of -0.5 is -32768: the float 0xBF000000.
    Channels[1] = 100;
    const Bytes p = Command();
    EXPECT_EQ(Bytes(p.begin() + 5, p.begin() + 9), le32(0xBF000000));
}

// X mode (channel 5 negative): roll and pitch rotated, in 64 bits. At 200 %
// (roll + pitch) * 181 no longer fits 32 bits.
TEST_F(Cflie, XModeMixing) {
    Start(100);
    Call(10000);
    Channels[4] = -1;
    Channels[0] = Channels[1] = -20000;  // roll = pitch = 100.0 (6553600)
    Channels[2] = 0;
    // roll' = 13107200 * 181 / 256 = 9267200 = 141.40625; pitch' = 0.
    EXPECT_EQ(Command(), rpyt(0x430D6800, 0, 0, 35535));
    Channels[0] = 10000;  // roll -50.0 (-3276800), pitch 100.0
    // roll' = 3276800 * 181 / 256 = 2316800 = 35.3515625; pitch' = 9830400 * 181 / 256 = 6950400 =
    // 106.0546875
    EXPECT_EQ(Command(), rpyt(0x420D6800, 0x42D41C00, 0, 35535));
}

TEST_F(Cflie, CppmPackets) {
    struct Case {
        int channels;
        uint8_t k;
    };
    // k = num_channels - 4 as a byte, at most 8: 2 channels wrap to 254 -> 8.
    const Case cases[] = {{4, 0}, {5, 1}, {12, 8}, {16, 8}, {2, 8}};
    for (const auto& c : cases) {
        Start(100, 0, 1, c.channels);
        const int32_t v[12] = {-10000, 5000, -15000, 15000, 0, 20, -20, 10000, -10000, 1, 2, 3};
        for (int i = 0; i < 12; i++) Channels[i] = v[i];
        const Bytes p = Sent(Call(10000));
        // Channel / 20 + 1500: 1000, 1750, 750, 2250, 1500, 1501, 1499, 2000, 1000, 1500, 1500, 1500.
        Bytes expect = {0x70, 3, c.k};
        for (uint16_t w : {1000, 1750, 2250, 750}) expect = cat({expect, le16(w)});  // 1, 2, 4, 3
        const uint16_t aux[8] = {1500, 1501, 1499, 2000, 1000, 1500, 1500, 1500};
        for (int i = 0; i < c.k; i++) expect = cat({expect, le16(aux[i])});
        EXPECT_EQ(p, expect) << c.channels;
        EXPECT_EQ(p.size(), 2u * c.k + 11);
    }
}

Bytes toc_item(uint8_t id, uint8_t type, const char* group, const char* name) {
    Bytes b = {0x50, 0x00, id, type};
    for (const char* s : {group, name}) {
        for (const char* c = s; *c; c++) b.push_back(static_cast<uint8_t>(*c));
        b.push_back(0);
    }
    return b;
}

TEST_F(Cflie, LogBlockSetUp) {
    Start(100, 2);
    EXPECT_TRUE(SentPackets(Call(10000), CHIP).empty());  // state 0
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x50, 0x01}));
    // No answer yet: a commander packet instead, the state waits.
    status(h, ST_IDLE);
    EXPECT_EQ(Sent(Call(10000)).size(), 15u);
    Answer({0x50, 0x01, 3});
    EXPECT_TRUE(SentPackets(Call(10000), CHIP).empty());
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x50, 0x00, 0}));
    Answer(toc_item(0, 2, "pm", "vbatMV"));
    Call(10000);
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x50, 0x00, 1}));
    // An item whose name ends with the payload, not with a terminator: the
    // bytes after it (left from the longer answer before) are not part of it.
    const Bytes cut = {0x50, 0x00, 1, 2, 'p', 'm', 0, 'v', 'b', 'a', 't'};
    Answer(cut);
    Call(10000);
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x50, 0x00, 2}));
    // An empty link answer repeats from the table information request.
    Answer({0xF7});
    EXPECT_EQ(Sent(Call(10000)).size(), 15u);
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x50, 0x01}));
    Answer({0x50, 0x01, 3});
    Call(10000);
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x50, 0x00, 2}));
    Answer(toc_item(2, 1, "radio", "rssi"));
    Call(10000);
    // vbat 0, extVbat not found (0), rssi 2.
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x51, 0x00, 0x01, 2, 0, 2, 0, 1, 2}));
    Answer({0x51, 0x00});
    Call(10000);
    EXPECT_EQ(Sent(Call(10000)), (Bytes{0x51, 0x03, 0x01, 0x32}));
    Answer({0x51, 0x03});
    Call(10000);
    // Finished: commander packets from now on.
    status(h, ST_IDLE);
    EXPECT_EQ(Sent(Call(10000)).size(), 15u);
    EXPECT_TRUE(SentPackets(Call(500), CHIP).empty());
}

TEST_F(Cflie, TelemetryByMode) {
    // CRTPLOG: 0x52 0x01, battery LE16 at 5-6 / 10, receiver at 7-8 / 10,
    // signal 9. Found by the search, so straight to the data loop.
    Start(0, 2);
    Call(10000);                      // search packet on channel 1
    h.SetRegister(CHIP, 0x08, 0x30);  // three lost
    Answer(cat({{0x52, 0x01, 0, 0, 0}, le16(4000), le16(5000), {77}}));
    Call(10000);  // the answer is held
    status(h, ST_IDLE);
    const auto t = Call(500);  // and decoded before the acknowledgement is looked at
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 400);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 500);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESA], 77);
    EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{1}});  // restarts the chip's count
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 3);

    // ACKPKT: an empty link answer with the link quality and a 32-bit battery.
    Start(100, 1);
    Call(10000);
    h.SetRegister(CHIP, 0x08, 0x20);
    Answer(cat({{0xF3, 1, 80, 2}, le32(37000)}));
    Call(10000);
    status(h, ST_IDLE);
    Call(500);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESA], 80);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 3700);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 4);  // 2 + 2, and it counts on
    Call(500);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 6);
}

TEST_F(Cflie, ReceivedWidthBoundedByTheBuffer) {
    Start(100, 1);
    Call(10000);
    status(h, ST_ACKED);
    h.QueueRead(CHIP, 0x60, {200});
    h.QueueRead(CHIP, 0x61, Bytes(40, 0xF3));
    Call(10000);
    EXPECT_EQ(h.Pending(CHIP, 0x61), 8u);  // 32 read, no more
}

TEST(CflieDecoder, TocItemsLogAndAckAnswers) {
    EXPECT_EQ(CFLIE_TocItem(toc_item(0, 2, "pm", "vbatMV")), CflieLogVar::Vbat);
    EXPECT_EQ(CFLIE_TocItem(toc_item(0, 2, "pm", "extVbatMV")), CflieLogVar::ExtVbat);
    EXPECT_EQ(CFLIE_TocItem(toc_item(0, 1, "radio", "rssi")), CflieLogVar::Rssi);
    EXPECT_EQ(CFLIE_TocItem(toc_item(0, 1, "pm", "vbatMV")), CflieLogVar::None);  // wrong type
    EXPECT_EQ(CFLIE_TocItem(toc_item(0, 2, "pm", "vbat")), CflieLogVar::None);
    Bytes full = toc_item(0, 2, "pm", "vbatMV");
    full.pop_back();  // no terminator within the answer
    EXPECT_EQ(CFLIE_TocItem(full), CflieLogVar::None);
    EXPECT_EQ(CFLIE_TocItem(Bytes{0x50, 0, 0, 2}), CflieLogVar::None);
    EXPECT_EQ(CFLIE_TocItem(Bytes(32, 0x41)), CflieLogVar::None);

    TELEMETRY_Reset();
    CFLIE_LogTelemetry(Bytes{0x52, 0x01, 0, 0});  // not longer than 4
    CFLIE_LogTelemetry(Bytes{0x53, 0x01, 0, 0, 0, 1, 2, 3, 4, 5});
    CFLIE_AckTelemetry(Bytes{0xF3, 1});
    CFLIE_AckTelemetry(Bytes{0x42, 1, 5});
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    CFLIE_LogTelemetry(Bytes{0x52, 0x01, 0, 0, 0, 0x10, 0x27});  // battery only
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 1000);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_FLOG_VOLT1));
    CFLIE_AckTelemetry(Bytes{0xF7, 1, 9, 2, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 429496729);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESA], 9);
}
}  // namespace
