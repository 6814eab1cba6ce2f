// The SLT protocol from the bytes it writes to the nRF24L01: identifier and
// hop channels, the three copies of each channel packet, the announcement
// every 100 frames, the formats, and the bounded waits for the chip.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "protocol/slt_nrf24l01.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;
enum : int16_t { V1 = 0, V2 = 1, Q100 = 2, Q200 = 3, MR100 = 4 };

// The identifier as the receivers derive it: seed, the fixed id's bytes
// lowest first, four rounds, then most significant byte first.
std::array<uint8_t, 4> expected_id(int32_t fixed_id) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    return {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8),
            static_cast<uint8_t>(s)};
}

// The hop rule written out directly, with the loop bounded: nullopt-like
// empty result when the loop would never end.
std::vector<uint8_t> reference_hops(const std::array<uint8_t, 4>& id, uint8_t limit) {
    std::vector<uint8_t> ch(16);
    for (int i = 0; i < 4; i++) {
        const uint8_t t = id[i], u = id[(i + 1) % 4], base = i <= 1 ? 3 : 16;
        ch[4 * i] = static_cast<uint8_t>((t & 0x3F) + base);
        ch[4 * i + 1] = static_cast<uint8_t>((t >> 2) + base);
        ch[4 * i + 2] = static_cast<uint8_t>((t >> 4) + (u & 3) * 16 + base);
        ch[4 * i + 3] = static_cast<uint8_t>((t >> 6) + (u & 0x0F) * 4 + base);
    }
    ch.resize(15);
    for (int j = 0; j < 15; j++) {
        if (limit == 45 && ch[j] >= limit) ch[j] = static_cast<uint8_t>(ch[j] - limit + 3);
        for (int guard = 0;; guard++) {
            bool dup = false;
            for (int k = 0; k < j; k++) dup |= ch[k] == ch[j];
            if (!dup) break;
            if (guard > 1000) return {};
            ch[j] = static_cast<uint8_t>(ch[j] + 7);
            if (ch[j] >= limit) ch[j] = static_cast<uint8_t>(ch[j] - limit + 3);
        }
    }
    return ch;
}

class Slt : public ::testing::Test {
protected:
    ProtocolHarness h;
    void Start(int16_t format, int channels = 13, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_SLT;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        for (auto& c : Channels) c = 0;
        SLT_Cmds(CMD_INIT);
    }
    // One callback: its packets and its delay.
    std::vector<Bytes> Call(uint32_t* delay = nullptr, Transactions* log = nullptr) {
        const auto t = h.RunCallback(delay);
        if (log) log->insert(log->end(), t.begin(), t.end());
        return SentPackets(t, CHIP);
    }
};

TEST_F(Slt, ChipSetUpAndAddresses) {
    h.Reset(0, 13);
    Model.fixed_id = FIXED_ID;
    Model.protocol_opts[0] = V2;
    SLT_Cmds(CMD_INIT);
    const auto w = RegisterWrites(h.Take(), CHIP);
    const auto id = expected_id(FIXED_ID);
    auto has = [&](const RegWrite& r) { return std::find(w.begin(), w.end(), r) != w.end(); };
    EXPECT_TRUE(has({0x03, {0x02}}));                        // 4-byte addresses
    EXPECT_TRUE(has({0x0A, {0x7E, 0xB8, 0x63, 0xA9}}));      // listens on the bind address
    EXPECT_TRUE(has({0x10, {id[0], id[1], id[2], id[3]}}));  // sends to its identifier
    EXPECT_TRUE(has({0x00, {0x0E}}));
    EXPECT_EQ(NRF24L01_RfSetup() & 0x28, 0x20);  // 250 kbit/s
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 50000u);

    h.Reset(0, 13);
    Model.protocol_opts[0] = V1;
    SLT_Cmds(CMD_INIT);
    const auto v1 = RegisterWrites(h.Take(), CHIP);
    EXPECT_NE(std::find(v1.begin(), v1.end(), RegWrite{0x0A, {0xC3, 0xC3, 0xAA, 0x55}}), v1.end());
}

TEST_F(Slt, HopChannelsFollowTheIdentifier) {
    for (int32_t fid : {0, FIXED_ID, 1, 0x7FFFFFFF}) {
        for (int16_t f : {V2, Q200}) {
            Start(f, 13, fid);
            auto id = expected_id(fid);
            if (f == Q200) id[0] = 1, id[1] = 2;
            const uint8_t limit = f == Q200 ? 45 : 80;
            const auto ref = reference_hops(id, limit);
            ASSERT_FALSE(ref.empty()) << fid;  // these identifiers end the spread loop
            // The frame tunes once per packet built, walking the 15 channels.
            Transactions log;
            uint32_t d = 0;
            Call(&d);
            Call(&d);  // the start's announcement, 11 and 4 bytes
            for (int frame = 0; frame < 15; frame++)
                for (int k = 0; k < 4; k++) Call(&d, &log);
            std::vector<uint8_t> tuned;
            for (const auto& b : WritesOf(log, CHIP, NRF24L01_05_RF_CH)) tuned.push_back(b[0]);
            EXPECT_EQ(tuned, ref) << fid << " format " << f;
            std::set<uint8_t> distinct(tuned.begin(), tuned.end());
            EXPECT_EQ(distinct.size(), 15u);
            for (uint8_t c : tuned) {
                EXPECT_GE(c, 3);
                EXPECT_LT(c, limit);
            }
        }
    }
}

// An identifier whose channels fill a whole orbit of the "+7" spread: the
// loop as written never ends; the lowest free channel is taken instead.
TEST_F(Slt, FullOrbitTakesTheLowestFreeChannel) {
    // "Q200": channels 3..44, +7 orbits of six. id bytes 1,2 (forced) and
    // c, d chosen so that many channels land on 3, 10, 17, 24, 31, 38.
    std::array<uint8_t, 15> out{};
    bool found = false;
    for (int c = 0; c < 256 && !found; c++)
        for (int d = 0; d < 256 && !found; d++) {
            const std::array<uint8_t, 4> id = {1, 2, static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
            if (!reference_hops(id, 45).empty()) continue;
            found = true;
            SLT_HopChannels(id, 45, out);
        }
    ASSERT_TRUE(found) << "no identifier fills an orbit";
    std::set<uint8_t> distinct(out.begin(), out.end());
    EXPECT_EQ(distinct.size(), 15u);
    for (uint8_t c : out) {
        EXPECT_GE(c, 3);
        EXPECT_LT(c, 45);
    }
}

TEST_F(Slt, FrameOfThreeCopiesAndItsDelays) {
    Start(V2, 13);
    // -150, -100, 0, +50, +100, +150 % on channels 1-6, 7 and 8 centred.
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
    uint32_t d = 0;
    auto p = Call(&d);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 11u);  // announcement with the last data bytes
    EXPECT_EQ(d, 2112u);
    p = Call(&d);
    ASSERT_EQ(p.size(), 1u);
    const auto id = expected_id(FIXED_ID);
    EXPECT_EQ(p[0], (Bytes{id[0], id[1], id[2], id[3]}));
    EXPECT_EQ(d, 4111u);
    EXPECT_TRUE(Call(&d).empty());  // build and tune
    EXPECT_EQ(d, 1000u);
    // w = v * 1023 / 20000 + 512: -100 % -> 1, 0 -> 512 (0x200), +50 % -> 767 (0x2FF).
    // b = v * 255 / 20000 + 128: +100 % -> 255, 0 -> 128.
    const Bytes data = {0x01, 0x01, 0x00, 0xFF, 0xA0 /* top bits 0,0,2,2 */, 0xFF, 0xFF,
                        0x80, 0x80, 0xAA, 0x00};
    const uint32_t expected_delays[] = {2042, 2042, 12730};
    for (uint32_t want : expected_delays) {
        p = Call(&d);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0], data);
        EXPECT_EQ(d, want);
    }
}

TEST_F(Slt, V1SendsSevenBytesAndOnlyAShortAnnouncement) {
    Start(V1, 13);
    Channels[5] = -10000;
    uint32_t d = 0;
    Call(&d);  // the start: announcement
    Call(&d);
    Call(&d);  // build
    uint32_t frame = 0;
    for (int k = 0; k < 3; k++) {
        const auto p = Call(&d);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0], (Bytes{0x00, 0x00, 0x00, 0x00, 0xAA /* all 2 */, 0x80, 0x01}));
        frame += d;
    }
    EXPECT_EQ(frame + 1000, 22000u);
    // 100 frames later: one 4-byte announcement at the lowest power.
    for (int f = 1; f < 100; f++)
        for (int k = 0; k < 4; k++) Call(&d);
    EXPECT_EQ(d, 1000u);  // the 100th frame's last copy leads to the announcement
    Transactions log;
    auto p = Call(&d, &log);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 4u);
    EXPECT_EQ(d, 18000u);
    EXPECT_EQ(WritesOf(log, CHIP, NRF24L01_05_RF_CH), (std::vector<Bytes>{{80}}));
}

TEST_F(Slt, SwitchBitsAndCalibrationOfTheQFormats) {
    const struct {
        int16_t format;
        uint8_t bits;  // channels 9-12 all on
    } cases[] = {{Q100, 0x27}, {MR100, 0x27}, {Q200, 0x3C}};
    for (const auto& c : cases) {
        Start(c.format, 13);
        for (int ch = 8; ch < 12; ch++) Channels[ch] = 10000;
        Channels[12] = 10000;  // calibration held
        uint32_t d = 0;
        Call(&d);
        Call(&d);
        std::vector<Bytes> packets;
        for (int f = 0; f < 30; f++) {
            for (int k = 0; k < 4; k++) {
                const auto p = Call(&d);
                if (k == 1) packets.push_back(p.at(0));
            }
        }
        for (int n = 0; n < 30; n++) {
            EXPECT_EQ(packets[n][6], c.bits) << c.format;
            const bool q = c.format != MR100;
            EXPECT_EQ(packets[n][9], q ? 0x77 : 0xAA) << n;
            // Byte 10 is 0x20 for the 21st to 26th packet built.
            EXPECT_EQ(packets[n][10], q && n >= 20 && n <= 25 ? 0x20 : 0x00) << c.format << " " << n;
        }
    }
}

// A chip that never reports "sent" does not hold the tick: the send is tried
// again on the next call, and goes on once the chip answers.
TEST_F(Slt, WaitForTheChipIsBoundedAndRetried) {
    Start(V2, 13);
    uint32_t d = 0;
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x0E);  // never "sent"
    EXPECT_EQ(Call(&d).size(), 1u);                 // the announcement goes; its wait gives up
    EXPECT_EQ(d, 2112u);
    const auto t = h.RunCallback(&d);
    EXPECT_TRUE(SentPackets(t, CHIP).empty());
    EXPECT_EQ(d, 100u);
    EXPECT_LE(t.size(), 60u);
    h.ClearRegister(CHIP, NRF24L01_07_STATUS);
    const auto p = Call(&d);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 4u);
    EXPECT_EQ(d, 4111u);
}

TEST_F(Slt, CommandAnswers) {
    h.Reset(0, 13);
    Model.protocol = PROTOCOL_SLT;
    Model.fixed_id = 42;
    EXPECT_EQ(SLT_Cmds(CMD_NUM_CHANNELS), 13);
    EXPECT_EQ(SLT_Cmds(CMD_DEFAULT_NUM_CHANNELS), 13);
    EXPECT_EQ(SLT_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(SLT_Cmds(CMD_CURRENT_ID), 42);
    EXPECT_EQ(SLT_Cmds(CMD_TELEMETRY_STATE), -1);
    ProtoOptionInfo o;
    ASSERT_TRUE(PROTOCOL_OptionInfo(PROTOCOL_GetOptions(), 0, &o) ||
                PROTOCOL_OptionInfo(PROTO_OptionsFrom(SLT_Cmds(CMD_GET_OPTIONS)), 0, &o));
    EXPECT_STREQ(o.name, "Format");
    EXPECT_EQ(o.count, 5);
    SLT_Cmds(CMD_INIT);
    EXPECT_EQ(SLT_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    // Channel counts above the maximum are read as 13.
    Model.num_channels = 16;
    EXPECT_EQ(PROTO_NumChannels(13), 13);
}
}  // namespace
