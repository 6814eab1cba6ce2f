// DSM2 and DSMX from the bytes written to the CYRF6936: start-up and binding
// set-up, bind and data packets, channel maps, hop channels and their codes,
// frame timing, the stuck-chip reset, and telemetry fed through the receive
// window (valid, truncated, garbage) and straight into the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "emulator/common/clock_tick.h"
#include "emulator/common/emu_inputs.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/mixer.h"
#include "model/telemetry.h"
#include "protocol/cyrf6936.h"
#include "protocol/dsm2_cyrf6936.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_CYRF6936;
// Indexes into Model.protocol_opts. The same order appears in the option table that CommandAnswers
// reads back: each entry there is a name, two values and a nullptr, so option o starts at index 4
// * o and FLOG is found at 12.
enum Opt { TELEM = 0, ORANGE = 1, HIGHSPEED = 2, FLOG = 3 };

// Identifier D4 62 D6 AD: crc = NOT 0xD462, sop_col 6, data_col 1.
constexpr uint16_t CRC = 0x2B9D;

// Turns a 64-bit constant into the eight bytes expected on the bus, most significant first:
// 0xEF039589B471619D begins with EF and ends with 9D. The codes can thus be compared directly with
// logged register writes.
Bytes code(uint64_t v) {
    Bytes b(8);
    for (int i = 0; i < 8; i++) b[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    return b;
}
// Columns 6 (SOP) and 2 (data) of every row, as the receivers have them.
const uint64_t SOP_COL6[5] = {0xEF039589B471619D, 0x1E6AF037527B11D4, 0xF4DA06DBBF4E6FB3, 0xBF5498B9B7305A88,
                              0x58B5B3DD0E28F1B0};
const uint64_t DATA_COL2[5] = {0xF1943021A11C88A9, 0x17FF9E213690C782, 0x4C979DBFB83DB5BE, 0x7D2D4954D08040C1,
                               0xC30E01160E3206BA};

// Slot 0 starts after the two header bytes and each slot is a big-endian word, so slot 6 is bytes
// 14 and 15. The packet must hold 16 bytes, as there is no length check here.
uint16_t word_at(const Bytes& p, int slot) {
    return static_cast<uint16_t>(p[2 + 2 * slot] << 8 | p[3 + 2 * slot]);
}

// One timer callback: the bus traffic it caused and the delay it returned until the next one.
struct Step {
    uint32_t delay;
    Transactions log;
};

// The tests step the protocol by hand, one callback per call, so a position in the frame is simply
// a number of callbacks since the start. Changing the number of callbacks per frame in the
// protocol shifts every count used below.
class Dsm : public ::testing::Test {
protected:
    ProtocolHarness h;

    // The model is filled in after the harness reset and before StartDirect, so the protocol's
    // start-up already sees these settings. Tests that change Model after Start cover values the
    // protocol must read later, at bind or when it builds a packet.
    void Start(int protocol, int channels = 7, bool bind = false, std::initializer_list<int> on = {}) {
        h.Reset(0, channels);
        Model.protocol = protocol;
        Model.num_channels = static_cast<uint8_t>(channels);
        for (int o : on) Model.protocol_opts[o] = 1;
        h.StartDirect(DSM2_Cmds);
        if (bind) DSM2_Cmds(CMD_BIND);
    }
    std::vector<Step> Run(int n) {
        std::vector<Step> out;
        for (int i = 0; i < n; i++) {
            Step s{};
            s.log = h.RunCallback(&s.delay);
            out.push_back(std::move(s));
        }
        return out;
    }
    // Past the transfer set-up (state 2) to the first data packet's callback.
    void ToFirstData() {
        // The delay of 10000 identifies the set-up callback, so a change in the state sequence
        // shows up here first. A failed ASSERT leaves only this helper; the calling test still
        // continues.
        uint32_t d = 0;
        h.RunCallback(&d);
        ASSERT_EQ(d, 10000u);
    }
    // The data packets of the next n callbacks.
    std::vector<Bytes> DataPackets(int calls) {
        // The argument counts callbacks, not packets, because sends alternate with callbacks that
        // check the chip and prepare the next channel. Without telemetry four callbacks give two
        // packets and eight give four.
        std::vector<Bytes> out;
        for (const auto& s : Run(calls))
            for (auto& p : SentPackets(s.log, CHIP)) out.push_back(p);
        return out;
    }
};

TEST_F(Dsm, CommandAnswers) {
    Start(PROTOCOL_DSMX);
    EXPECT_EQ(DSM2_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(DSM2_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(DSM2_Cmds(CMD_DEFAULT_NUM_CHANNELS), 7);
    EXPECT_EQ(DSM2_Cmds(CMD_TELEMETRY_TYPE), TELEM_DSM);
    EXPECT_EQ(DSM2_Cmds(CMD_TELEMETRY_STATE), 0);
    // Set after start-up on purpose: the telemetry state has to follow the current model option,
    // not a copy taken when the protocol started.
    Model.protocol_opts[TELEM] = 1;
    EXPECT_EQ(DSM2_Cmds(CMD_TELEMETRY_STATE), 1);
    Model.fixed_id = 4321;
    EXPECT_EQ(DSM2_Cmds(CMD_CURRENT_ID), 4321);
    const ProtoOptionTable t = PROTO_OptionsFrom(DSM2_Cmds(CMD_GET_OPTIONS));
    // A nullptr closes each option's group and a second one at the end closes the whole table,
    // which is why the last two entries are both null.
    const char* const expected[] = {"Telemetry",    "Off",   "On",        nullptr, "OrangeRx", "No",
                                    "Yes",          nullptr, "HighSpeed", "Off",   "On",       nullptr,
                                    "F.Log filter", "Off",   "On",        nullptr, nullptr};
    for (size_t i = 0; i < std::size(expected); i++) {
        if (expected[i])
            EXPECT_STREQ(t[i], expected[i]) << i;
        else
            EXPECT_EQ(t[i], nullptr) << i;
    }
    EXPECT_TRUE(h.TimerRunning());
    EXPECT_EQ(DSM2_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
}

TEST_F(Dsm, StartUpRegistersAndFirstDelay) {
    Start(PROTOCOL_DSMX);
    const auto w = RegisterWrites(h.Take(), CHIP);
    const std::vector<RegWrite> init = {
        {0x03, {0x3F}}, {0x06, {0x4A}}, {0x12, {0x0A}}, {0x1B, {0x55}}, {0x1C, {0x05}},
        {0x32, {0x3C}}, {0x35, {0x14}}, {0x01, {0x10}}, {0x28, {0x02}}, {0x24, {0x04, 0x33, 0x33}},
    };
    // One write more than the list is required because the first ten and the very last are checked
    // separately. What lies between them is left open.
    ASSERT_GE(w.size(), init.size() + 1);
    EXPECT_EQ(std::vector<RegWrite>(w.begin(), w.begin() + init.size()), init);
    EXPECT_EQ(w.back(), (RegWrite{CYRF_GPIO_CTRL, {0x80}}));  // transmit mode last
    // The deadline is compared with the clock as it stands now, so nothing that advances the clock
    // may be put between Start and this line.
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10000u);
    // The transfer list comes with the first callback.
    uint32_t d = 0;
    const auto t = RegisterWrites(h.RunCallback(&d), CHIP);
    const std::vector<RegWrite> transfer = {{0x03, {0x2F}}, {0x10, {0xEA}}, {0x1E, {0x00}}, {0x1F, {0x00}}};
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(std::vector<RegWrite>(t.begin(), t.begin() + 4), transfer);
    EXPECT_EQ(d, 10000u);
}

TEST_F(Dsm, BindSetUpAndBindPacket) {
    // Byte 12 depends on more than the protocol. For DSMX either telemetry or an eighth channel
    // turns A2 into B2; the DSM2 row with seven channels has telemetry on and still expects 01,
    // and twelve channels give 02.
    const struct {
        int protocol, channels;
        bool telemetry;
        uint8_t byte12;
    } cases[] = {
        {PROTOCOL_DSMX, 7, false, 0xA2}, {PROTOCOL_DSMX, 7, true, 0xB2},   {PROTOCOL_DSMX, 8, false, 0xB2},
        {PROTOCOL_DSM2, 7, true, 0x01},  {PROTOCOL_DSM2, 12, false, 0x02},
    };
    for (const auto& c : cases) {
        Start(c.protocol, c.channels, false, {});
        Model.protocol_opts[TELEM] = c.telemetry ? 1 : 0;
        // Drops the start-up traffic, so that the log taken after CMD_BIND holds only what binding
        // itself wrote. Both lists contain a write of 3F to register 03, which makes the
        // separation worthwhile.
        h.Take();
        DSM2_Cmds(CMD_BIND);
        const auto setup = h.Take();
        EXPECT_NE(PROTOCOL_Binding(), 0);
        const auto w = RegisterWrites(setup, CHIP);
        const std::vector<RegWrite> bind = {
            {0x03, {0x3F}},
            {0x10, {0x4A}},
            {0x1E, {0x14}},
            {0x1F, {0x04}},
            {0x14, {0x02}},
            {0x00, {13}},
            {0x23, code(0xD7A154B15E89AE86)},
            {0x23, code(0xD7A154B15E89AE86)},
        };
        // The bind writes may have others before or after them, but must appear together and in
        // this order, since std::search looks for one unbroken run.
        auto at = std::search(w.begin(), w.end(), bind.begin(), bind.end());
        EXPECT_NE(at, w.end()) << c.protocol << "/" << c.channels;

        std::vector<uint32_t> delays;
        std::vector<Bytes> sent;
        for (int i = 0; i < 3; i++) {
            uint32_t d = 0;
            for (auto& p : SentPackets(h.RunCallback(&d), CHIP)) sent.push_back(p);
            delays.push_back(d);
        }
        // The three callbacks span 20000 in total and send a single packet. The last returns the
        // same 10000 as the transfer set-up in ToFirstData, so the callback after it is the first
        // data send.
        EXPECT_EQ(delays, (std::vector<uint32_t>{8500, 1500, 10000}));
        ASSERT_EQ(sent.size(), 1u);
        const uint8_t nch = static_cast<uint8_t>(c.channels);
        // 0x170 + 2 * (2B + 9D + 29 + 52) = 0x3F6, then on over bytes 8-13.
        const uint16_t sum2 = static_cast<uint16_t>(0x3F6 + 0x03 + 0xF6 + 0x01 + nch + c.byte12);
        // The identifier goes out inverted and twice: D4 62 D6 AD becomes 2B 9D 29 52. For DSMX
        // with seven channels and no telemetry the sum is 0x4F0 + 0x07 + 0xA2 = 0x599, so the
        // packet ends in 05 99.
        const Bytes expect = {0x2B,
                              0x9D,
                              0x29,
                              0x52,
                              0x2B,
                              0x9D,
                              0x29,
                              0x52,
                              0x03,
                              0xF6,
                              0x01,
                              nch,
                              c.byte12,
                              0x00,
                              static_cast<uint8_t>(sum2 >> 8),
                              static_cast<uint8_t>(sum2)};
        EXPECT_EQ(sent[0], expect) << c.protocol << "/" << c.channels;
    }
}

TEST_F(Dsm, DataWordsScaleAndClamp) {
    // The expected values fit a scale of 341 (DSM2) or 682 (DSMX) steps per 10000, cut towards
    // zero and added to the centre. For 15000 in DSM2 that is 511.5, cut to 511, giving 1023; for
    // -15000 it gives 1. Only larger values need the clamp, and the INT32 limits show that the
    // scaling must not overflow before it.
    const struct {
        int protocol;
        int32_t value;
        uint16_t raw;  // before the channel number
    } cases[] = {
        {PROTOCOL_DSM2, 0, 512},      {PROTOCOL_DSM2, 10000, 853},      {PROTOCOL_DSM2, -10000, 171},
        {PROTOCOL_DSM2, 15000, 1023}, {PROTOCOL_DSM2, -15000, 1},       {PROTOCOL_DSM2, 30000, 1023},
        {PROTOCOL_DSM2, -30000, 0},   {PROTOCOL_DSM2, INT32_MIN, 0},    {PROTOCOL_DSMX, 0, 1024},
        {PROTOCOL_DSMX, 10000, 1706}, {PROTOCOL_DSMX, -10000, 342},     {PROTOCOL_DSMX, 15000, 2047},
        {PROTOCOL_DSMX, -15000, 1},   {PROTOCOL_DSMX, INT32_MAX, 2047}, {PROTOCOL_DSMX, -1, 1024},
    };
    for (const auto& c : cases) {
        Start(c.protocol, 7);
        // All channels get the same value, so the words of one packet differ only in their channel
        // numbers and a wrong map cannot hide behind a wrong value.
        for (int i = 0; i < 7; i++) Channels[i] = c.value;
        ToFirstData();
        const auto p = DataPackets(1);
        ASSERT_EQ(p.size(), 1u);
        const bool dsmx = c.protocol == PROTOCOL_DSMX;
        // The header is the second half of the identifier, plain for DSMX and inverted for DSM2:
        // D6 AD against 29 52.
        EXPECT_EQ(p[0][0], dsmx ? 0xD6 : 0x29);
        EXPECT_EQ(p[0][1], dsmx ? 0xAD : 0x52);
        // Gives the channel carried by each slot. The channel number sits above the value, at bit
        // 11 for DSMX and bit 10 for DSM2. Slot 0 carries channel 1, so at centre it is 1024 +
        // 2048 = 0x0C00 in DSMX and 512 + 1024 = 0x0600 in DSM2.
        const uint8_t map7[7] = {1, 5, 2, 3, 0, 4, 6};
        for (int s = 0; s < 7; s++)
            EXPECT_EQ(word_at(p[0], s), c.raw | map7[s] << (dsmx ? 11 : 10))
                << c.protocol << " value " << c.value << " slot " << s;
    }
}

TEST_F(Dsm, SixChannelsUseMap7WithAllSevenSlots) {
    Start(PROTOCOL_DSMX, 6);
    ToFirstData();
    // Changed after the set-up callback and still expected in the packet, so the channel values
    // must be read when the data packet is built. Slot 6 then holds 6 * 2048 + 1706 = 0x36AA.
    Channels[6] = 10000;
    const auto p = DataPackets(4);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], p[1]);  // the same packet on both channels of the frame
    // Slot 6 carries Channels[6] even with six channels.
    EXPECT_EQ(word_at(p[0], 6), 1706 | 6 << 11);
    EXPECT_EQ(word_at(p[0], 0), 1024 | 1 << 11);
}

TEST_F(Dsm, FrameDurations) {
    // Telemetry only divides the idle time and never lengthens the frame. With seven channels the
    // tail of 16440 becomes 4840 + 11000 + 600; with twelve, each 5440 becomes 4840 + 600. The
    // receive check is the callback that returns 11000 or, with twelve channels, the 600 after
    // 4840.
    const struct {
        int channels;
        bool telemetry;
        std::vector<uint32_t> cycle;  // from a frame-A send to the next one
    } cases[] = {
        {7, false, {1550, 2460, 1550, 16440}},
        {7, true, {1550, 2460, 1550, 4840, 11000, 600}},
        {12, false, {1550, 2460, 1550, 5440, 1550, 2460, 1550, 5440}},
        {12, true, {1550, 2460, 1550, 4840, 600, 1550, 2460, 1550, 4840, 600}},
    };
    for (const auto& c : cases) {
        Start(PROTOCOL_DSM2, c.channels, false, {});
        Model.protocol_opts[TELEM] = c.telemetry;
        ToFirstData();
        std::vector<uint32_t> delays;
        // The second round shows that the state machine comes back to its starting point, with the
        // same delays in the same order.
        for (int round = 0; round < 2; round++)
            for (size_t i = 0; i < c.cycle.size(); i++) {
                uint32_t d = 0;
                h.RunCallback(&d);
                delays.push_back(d);
            }
        std::vector<uint32_t> twice = c.cycle;
        twice.insert(twice.end(), c.cycle.begin(), c.cycle.end());
        EXPECT_EQ(delays, twice) << c.channels << " telemetry " << c.telemetry;
        uint32_t total = 0;
        for (uint32_t d : c.cycle) total += d;
        EXPECT_EQ(total, 22000u);
    }
}

TEST_F(Dsm, TwelveChannelsSplitOverFramesAandB) {
    Start(PROTOCOL_DSMX, 12);
    for (int i = 0; i < 12; i++) Channels[i] = 0;
    ToFirstData();
    const auto p = DataPackets(8);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[2], p[3]);
    // 0xFF marks an unused slot, sent as 0xFFFF. Bit 15 in slot 0 tells frame B from frame A and
    // is free because channel numbers reach only 11: channel 0 at centre becomes 0x8400 there,
    // while channel 7 in slot 1 is a plain 0x3C00.
    const uint8_t a[7] = {1, 5, 2, 4, 6, 10, 0xFF}, b[7] = {0, 7, 3, 8, 9, 11, 0xFF};
    for (int s = 0; s < 7; s++) {
        EXPECT_EQ(word_at(p[0], s), a[s] == 0xFF ? 0xFFFF : (1024 | a[s] << 11)) << s;
        const uint16_t wb = b[s] == 0xFF ? 0xFFFF : (1024 | b[s] << 11 | (s == 0 ? 0x8000 : 0));
        EXPECT_EQ(word_at(p[2], s), wb) << s;
    }
}

TEST_F(Dsm, HighSpeedMapOnlyForEightToTenChannels) {
    // The high-speed map repeats channels 1, 5, 2 and 3 in both frames, so they are sent twice as
    // often as the others. With eleven channels the option has no effect and the twelve-channel
    // map is used. In either map a slot whose channel lies beyond the count is blanked, such as
    // channel 8 when there are eight.
    const struct {
        int channels;
        bool highspeed;
        std::vector<uint8_t> a, b;
    } cases[] = {
        {9, true, {1, 5, 2, 3, 4, 6, 8}, {1, 5, 2, 3, 0, 7, 0xFF}},
        {9, false, {1, 5, 2, 4, 6, 0xFF, 0xFF}, {0, 7, 3, 8, 0xFF, 0xFF, 0xFF}},
        {11, true, {1, 5, 2, 4, 6, 10, 0xFF}, {0, 7, 3, 8, 9, 0xFF, 0xFF}},
        {8, true, {1, 5, 2, 3, 4, 6, 0xFF}, {1, 5, 2, 3, 0, 7, 0xFF}},
    };
    for (const auto& c : cases) {
        Start(PROTOCOL_DSM2, c.channels, false, {});
        Model.protocol_opts[HIGHSPEED] = c.highspeed;
        ToFirstData();
        const auto p = DataPackets(8);
        ASSERT_EQ(p.size(), 4u);
        for (int s = 0; s < 7; s++) {
            EXPECT_EQ(word_at(p[0], s), c.a[s] == 0xFF ? 0xFFFF : (512 | c.a[s] << 10))
                << c.channels << " " << s;
            const uint16_t wb = c.b[s] == 0xFF ? 0xFFFF : (512 | c.b[s] << 10 | (s == 0 ? 0x8000 : 0));
            EXPECT_EQ(word_at(p[2], s), wb) << c.channels << " " << s;
        }
    }
}

TEST_F(Dsm, ChannelCountLimitedToSixToTwelve) {
    for (int n : {0, 1, 6, 12, 16, 255}) {
        Start(PROTOCOL_DSMX, 7);
        // Written straight into the model, so the limiting has to happen inside the protocol.
        // Counts 0 and 1 must be announced as 6, and 16 and 255 as 12, in byte 11 of the bind
        // packet.
        Model.num_channels = static_cast<uint8_t>(n);
        DSM2_Cmds(CMD_BIND);
        h.Take();
        const auto p = h.NextPacket(CHIP);
        ASSERT_EQ(p.size(), 16u);
        EXPECT_EQ(p[11], std::clamp(n, 6, 12)) << n;
    }
}

TEST_F(Dsm, DsmxHopChannelsAndTheirCodes) {
    Start(PROTOCOL_DSMX, 7);
    // The lists below are matched by index, so register writes from start-up must not be in the
    // log.
    h.Take();
    std::vector<uint8_t> chans;
    std::vector<Bytes> seeds_lsb, seeds_msb, sops, datas;
    // One set-up callback and 24 frames of four callbacks. At two channels per frame that is 48
    // hops, enough for the two full rounds of 23 that are compared.
    for (const auto& s : Run(1 + 4 * 24)) {
        for (auto& w : WritesOf(s.log, CHIP, CYRF_CHANNEL)) chans.push_back(w[0]);
        for (auto& w : WritesOf(s.log, CHIP, CYRF_CRC_SEED_LSB)) seeds_lsb.push_back(w);
        for (auto& w : WritesOf(s.log, CHIP, CYRF_CRC_SEED_MSB)) seeds_msb.push_back(w);
        for (auto& w : WritesOf(s.log, CHIP, CYRF_SOP_CODE)) sops.push_back(w);
        for (auto& w : WritesOf(s.log, CHIP, CYRF_DATA_CODE)) datas.push_back(w);
    }
    ASSERT_GE(chans.size(), 46u);
    const std::vector<uint8_t> hops(chans.begin(), chans.begin() + 23);
    EXPECT_EQ(std::vector<uint8_t>(chans.begin() + 23, chans.begin() + 46), hops);  // the list repeats
    EXPECT_EQ(std::set<uint8_t>(hops.begin(), hops.end()).size(), 23u);
    int low = 0, mid = 0, high = 0;
    // id = NOT D462D6AD has its lowest bit clear: every channel is odd.
    for (uint8_t c : hops) {
        EXPECT_GE(c, 3);
        EXPECT_LE(c, 75);
        EXPECT_EQ(c & 1, 1) << int(c);
        (c <= 27 ? low : c <= 51 ? mid : high)++;
    }
    // The three limits add up to exactly 23, the length of the list, so together they force 8 low,
    // 7 middle and 8 high channels.
    EXPECT_LE(low, 8);
    EXPECT_LE(mid, 7);
    EXPECT_LE(high, 8);
    for (size_t i = 0; i < 23; i++) {
        // The code row follows from the channel number, here counted from 2: channel 3 uses row 1
        // and channel 27 row 0. Entry i of each list belongs to the same hop, because the codes
        // and the seed are written once for each channel change.
        const int row = (hops[i] - 2) % 5;
        EXPECT_EQ(sops[i], code(SOP_COL6[row])) << i;
        EXPECT_EQ(datas[i], code(DATA_COL2[row])) << i;
        // The seed alternates with every hop, not every frame: 0x2B9D on even positions and its
        // complement 0xD462 on odd ones. As the list has an odd length, a given channel gets the
        // other seed in the next round.
        const uint16_t seed = i % 2 ? static_cast<uint16_t>(~CRC) : CRC;
        EXPECT_EQ(seeds_lsb[i], Bytes{static_cast<uint8_t>(seed)}) << i;
        EXPECT_EQ(seeds_msb[i], Bytes{static_cast<uint8_t>(seed >> 8)}) << i;
    }
}

TEST_F(Dsm, Dsm2UsesTwoDifferentQuietChannels) {
    Start(PROTOCOL_DSM2, 7);
    h.Take();
    std::vector<uint8_t> chans;
    std::vector<Bytes> sops, datas;
    for (const auto& s : Run(1 + 4 * 4)) {
        for (auto& w : WritesOf(s.log, CHIP, CYRF_CHANNEL)) chans.push_back(w[0]);
        for (auto& w : WritesOf(s.log, CHIP, CYRF_SOP_CODE)) sops.push_back(w);
        for (auto& w : WritesOf(s.log, CHIP, CYRF_DATA_CODE)) datas.push_back(w);
    }
    ASSERT_GE(chans.size(), 4u);
    EXPECT_NE(chans[0], chans[1]);
    EXPECT_EQ(chans[2], chans[0]);
    EXPECT_EQ(chans[3], chans[1]);
    // The silent bus makes the scan pick 4, 9, ... 49 (at least 5 apart).
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ((chans[i] - 4) % 5, 0) << int(chans[i]);
        EXPECT_LE(chans[i], 49);
        // DSM2 takes the row from the channel itself, without the offset of 2 that DSMX uses. Each
        // channel the scan can pick here leaves remainder 4, so both hops expect the last row.
        const int row = chans[i] % 5;
        EXPECT_EQ(sops[i], code(SOP_COL6[row]));
        EXPECT_EQ(datas[i], code(DATA_COL2[row]));
    }
}

TEST_F(Dsm, FailsafeWhileBindingUntilSticksMove) {
    Start(PROTOCOL_DSMX, 7);
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -50;
    Model.limits[1].flags = CH_FAILSAFE_EN;
    Model.limits[1].failsafe = 100;
    Channels[0] = Channels[1] = Channels[2] = 2000;
    const int ele = MIXER_MapChannel(2);
    // Holds the stick at a known position before binding, so that the later jump to 5000 is a
    // definite movement.
    EMU_SetAnalog(ele, 0);
    DSM2_Cmds(CMD_BIND);
    // Steps over the bind packet and the transfer set-up. Data frames already run after this, yet
    // PROTOCOL_Binding stays nonzero until the stick moves.
    Run(3);
    auto p = DataPackets(4);
    ASSERT_EQ(p.size(), 2u);
    // Slot 0 carries channel 1 and slot 4 channel 0, hence the crossed failsafe values. 100 % is
    // 682 steps and -50 % is -341; the live value 2000 gives 136.
    EXPECT_EQ(word_at(p[0], 0), (1024 + 682) | 1 << 11);  // failsafe 100 %
    EXPECT_EQ(word_at(p[0], 4), (1024 - 341) | 0 << 11);  // failsafe -50 %
    EXPECT_EQ(word_at(p[0], 2), (1024 + 136) | 2 << 11);  // no failsafe: the channel
    EXPECT_NE(PROTOCOL_Binding(), 0);
    EMU_SetAnalog(ele, 5000);
    p = DataPackets(4);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(word_at(p[0], 0), (1024 + 136) | 1 << 11);
    EXPECT_EQ(word_at(p[0], 4), (1024 + 136) | 0 << 11);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
}

TEST_F(Dsm, StuckChipResetOnlyWithTelemetry) {
    for (bool telemetry : {false, true}) {
        Start(PROTOCOL_DSMX, 7);
        Model.protocol_opts[TELEM] = telemetry;
        ToFirstData();
        h.RunCallback();  // the first send
        // Set only after the first send, so that the next callback, which checks the transmission,
        // finds it.
        h.SetRegister(CHIP, CYRF_TX_IRQ_STATUS, 0x20);
        uint32_t d = 0;
        const auto w = RegisterWrites(h.RunCallback(&d), CHIP);
        h.ClearRegister(CHIP, CYRF_TX_IRQ_STATUS);
        EXPECT_EQ(d, 2460u);
        // The preamble write serves as the sign of a full re-initialisation, as it is the end of
        // the start-up list. The delay of 2460 must hold in both cases, so a reset may not disturb
        // the frame timing.
        const bool reinit =
            std::find(w.begin(), w.end(), RegWrite{CYRF_PREAMBLE, {0x04, 0x33, 0x33}}) != w.end();
        EXPECT_EQ(reinit, telemetry);
        // The next channel is set up either way.
        EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const RegWrite& r) { return r.reg == CYRF_CHANNEL; }),
                  1);
    }
}

// ---- telemetry ------------------------------------------------------------------

class DsmTelemetry : public Dsm {
protected:
    // Googletest runs this before each test of the fixture, so every one begins with telemetry on
    // and the first data send as the next callback.
    void SetUp() override {
        Start(PROTOCOL_DSMX, 7, false, {TELEM});
        ToFirstData();
    }
    // Runs up to the receive check of frame A and feeds it one packet.
    void Receive(uint8_t status, uint8_t count, const Bytes& bytes) {
        // The four callbacks are the two sends and their checks. The reads are queued only then,
        // so none of them can be used up early. The two callbacks that follow complete the
        // six-step cycle, which lets a test call Receive several times in a row.
        for (int i = 0; i < 4; i++) h.RunCallback();
        h.QueueRead(CHIP, CYRF_RX_IRQ_STATUS, {status, 0x00});
        h.QueueRead(CHIP, CYRF_RX_COUNT, {count});
        h.QueueRead(CHIP, CYRF_RX_BUFFER, bytes);
        uint32_t d = 0;
        h.RunCallback(&d);
        EXPECT_EQ(d, 11000u);
        h.RunCallback();  // state 12 and back to 3
    }
};

// Builds a complete 16-byte packet: type 7F, a zero byte and seven big-endian words, so 0x01F4 is
// sent as 01 F4 and decoded as 500.
Bytes flight_log(uint16_t a, uint16_t b, uint16_t l, uint16_t r, uint16_t loss, uint16_t holds,
                 uint16_t volts) {
    Bytes p = {0x7F, 0x00};
    for (uint16_t w : {a, b, l, r, loss, holds, volts}) {
        p.push_back(static_cast<uint8_t>(w >> 8));
        p.push_back(static_cast<uint8_t>(w));
    }
    return p;
}

TEST_F(DsmTelemetry, ReceivedFlightLogIsDecoded) {
    Receive(0x02, 16, flight_log(1, 2, 3, 4, 5, 6, 0x01F4));
    for (int i = 1; i <= 6; i++) {
        EXPECT_EQ(Telemetry.value[i], i);
        EXPECT_TRUE(TELEMETRY_IsUpdated(i)) << i;
    }
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 500);
}

TEST_F(DsmTelemetry, TruncatedErrorAndOverlongPackets) {
    const Bytes good = flight_log(7, 7, 7, 7, 7, 7, 7);
    // Short count: nothing decoded, and the stale sent bytes are not taken as telemetry.
    Receive(0x02, 10, Bytes(good.begin(), good.begin() + 10));
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    // Receive error bit: the buffer is not read.
    Receive(0x03, 16, good);
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    // All 16 queued bytes are still waiting, which proves that the error bit stopped the read.
    // They must then be cleared, or the next Receive would get them ahead of its own data.
    EXPECT_EQ(h.Pending(CHIP, CYRF_RX_BUFFER), 16u);
    SPIBUS_ClearScript();
    // A count beyond the buffer reads 16 bytes, no more.
    Bytes big = good;
    big.resize(40, 0xEE);
    Receive(0x02, 200, big);
    // Of the 40 bytes offered 16 were taken, whatever the count of 200 claimed. The first 16 are a
    // valid log, so it is still decoded.
    EXPECT_EQ(h.Pending(CHIP, CYRF_RX_BUFFER), 24u);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESA], 7);
}

TEST_F(DsmTelemetry, GarbageTypesLeaveTelemetryUntouched) {
    for (uint8_t type : {0x00, 0x01, 0x13, 0x55, 0x80, 0xFD}) {
        Bytes p(16, 0x5A);
        p[0] = type;
        EXPECT_FALSE(DSM_ParseTelemetry(p, false)) << int(type);
    }
    EXPECT_FALSE(TELEMETRY_IsUpdated(255));
    // An empty span has no type byte, so the length must be checked before the type is read.
    EXPECT_FALSE(DSM_ParseTelemetry(std::span<const uint8_t>(), false));
}

// Puts the words big-endian from byte 2 and leaves the rest zero. At most seven words fit in the
// 16 bytes; the index is not checked.
Bytes be_packet(uint8_t type, std::initializer_list<uint16_t> words) {
    Bytes p(16, 0);
    p[0] = type;
    int i = 2;
    for (uint16_t w : words) {
        p[i++] = static_cast<uint8_t>(w >> 8);
        p[i++] = static_cast<uint8_t>(w);
    }
    return p;
}

TEST(DsmDecode, ListTypes) {
    // Each type fills consecutive telemetry entries starting at first, one per word. Values are
    // signed 16-bit: -5 is sent as FF FB and must come back as -5, not 65531.
    const struct {
        uint8_t type;
        int first;
        std::vector<int32_t> values;
    } cases[] = {
        {0x03, TELEM_DSM_AMPS1, {-5}},
        {0x11, TELEM_DSM_AIRSPEED, {123}},
        {0x12, TELEM_DSM_ALTITUDE, {-20, 300}},
        {0x14, TELEM_DSM_GFORCE_X, {-100, 50, 981, 200, 210, 1500, -300}},
        {0x40, TELEM_DSM_VARIO_ALTITUDE, {1000, 1, 2, 3, -4, 5, 6}},
        {0xFF, TELEM_DSM_FLOG_FADESA, {10, 20, 30, 40, 50, 2, 499}},
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        Bytes p = be_packet(c.type, {});
        for (size_t i = 0; i < c.values.size(); i++) {
            p[2 + 2 * i] = static_cast<uint8_t>(c.values[i] >> 8);
            p[3 + 2 * i] = static_cast<uint8_t>(c.values[i]);
        }
        EXPECT_TRUE(DSM_ParseTelemetry(p, false));
        for (size_t i = 0; i < c.values.size(); i++) {
            EXPECT_EQ(Telemetry.value[c.first + i], c.values[i]) << int(c.type) << " " << i;
            EXPECT_TRUE(TELEMETRY_IsUpdated(c.first + static_cast<int>(i)));
        }
    }
    // Little-endian capacity words; 0xFFFF is stored but not marked.
    TELEMETRY_Reset();
    // Low byte first: 10 00 is 16 and E8 03 is 0x03E8 = 1000. A big-endian reading would give 4096
    // and 59395.
    const Bytes cap = {0x18, 0, 0x10, 0x00, 0xFF, 0xFF, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(DSM_ParseTelemetry(cap, false));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_RXPCAP_AMPS], 16);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEM_DSM_RXPCAP_CAPACITY));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_RXPCAP_VOLT], 1000);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_RXPCAP_VOLT));
}

TEST(DsmDecode, FlightLogFilter) {
    // The words are four fade counters, frame losses, holds and volts, judged against the stored 5
    // holds, 100 fades and 0 losses. A rise in holds lets any jump through, as in the second row;
    // with holds unchanged 610 - 100 = 510 passes and 611 - 100 = 511 does not.
    const struct {
        std::vector<uint16_t> w;
        bool taken;
    } cases[] = {
        {{600, 0, 0, 0, 0, 16, 0}, false},       // holds beyond 15
        {{900, 900, 0, 0, 0, 6, 0}, true},       // more holds than before
        {{611, 0, 0, 0, 0, 5, 0}, false},        // a fade counter jumps by 511
        {{610, 0xFFFF, 0, 0, 510, 5, 0}, true},  // by 510 at most; 0xFFFF ignored
        {{100, 0, 0, 0, 611, 5, 0}, false},      // frame losses jump
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        Telemetry.value[TELEM_DSM_FLOG_HOLDS] = 5;
        Telemetry.value[TELEM_DSM_FLOG_FADESA] = 100;
        Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS] = 0;
        Bytes p(16, 0);
        p[0] = 0x7F;
        for (size_t i = 0; i < 7; i++) {
            p[2 + 2 * i] = static_cast<uint8_t>(c.w[i] >> 8);
            p[3 + 2 * i] = static_cast<uint8_t>(c.w[i]);
        }
        // The filtered call has to come first: the unfiltered one below stores its values and
        // marks them as updated, which would spoil both checks.
        EXPECT_EQ(DSM_ParseTelemetry(p, true), c.taken) << c.w[0] << " " << c.w[5];
        EXPECT_EQ(TELEMETRY_IsUpdated(255) != 0, c.taken);
        // Without the filter every one is taken.
        EXPECT_TRUE(DSM_ParseTelemetry(p, false));
    }
}

TEST(DsmDecode, PowerBoxJetCatAndEsc) {
    TELEMETRY_Reset();
    Bytes p = be_packet(0x0A, {510, 498, 1200, 1300});
    // The alarm bits keep their weight instead of being reduced to 0 or 1, so 0x05 yields 1 for
    // the first voltage alarm and 4 for the first capacity alarm.
    p[15] = 0x05;
    EXPECT_TRUE(DSM_ParseTelemetry(p, false));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_VOLT1], 510);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_CAPACITY2], 1300);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_ALARMV1], 1);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_ALARMV2], 0);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_PBOX_ALARMC1], 4);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEM_DSM_PBOX_ALARMC2));

    TELEMETRY_Reset();
    // JetCat: little-endian BCD words.
    const Bytes jet = {0x15, 0,    0x03, 0x85, 0x34, 0x12, 0x78, 0x56,
                       0x21, 0xF3, 0x00, 0x00, 0x45, 0x07, 0x00, 0x07};
    EXPECT_TRUE(DSM_ParseTelemetry(jet, false));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_STATUS], 3);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_THROTTLE], 85);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_PACKVOLT], 1234);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_PUMPVOLT], 5678);
    // The word is 0xF321. Its top digit is not a decimal one and adds nothing, leaving 321.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_RPM], 321);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_TEMPEGT], 745);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_JETCAT_OFFCOND], 0x07);

    TELEMETRY_Reset();
    Bytes esc = be_packet(0x20, {1500, 1110, 350, 2000, 400});
    // The last four values are single bytes. The current is taken as it is, while voltage,
    // throttle and output count in steps of 5: 100 becomes 500, 20 becomes 100 and 30 becomes 150.
    // The speed word counts in tens, so 1500 is 15000.
    esc[12] = 12;
    esc[13] = 100;
    esc[14] = 20;
    esc[15] = 30;
    EXPECT_TRUE(DSM_ParseTelemetry(esc, false));
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_RPM], 15000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_VOLT1], 1110);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_TEMP1], 350);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_AMPS1], 2000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_TEMP2], 400);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_AMPS2], 12);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_VOLT2], 500);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_THROTTLE], 100);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_ESC_OUTPUT], 150);
}

TEST(DsmDecode, RpmVoltsTemperature) {
    // The speed is 60000000 / period, so 200 gives 300000 and 60000 gives 1000. Periods below 200
    // and 0xFFFF give 0, which also avoids dividing by zero. Temperature goes from Fahrenheit to
    // Celsius, (77 - 32) * 5 / 9 = 25, with 0x7FFF read as 0. Even these zero results are marked
    // as updated.
    const struct {
        uint16_t period, volts, temp;
        int32_t rpm, celsius;
    } cases[] = {
        {199, 500, 212, 0, 100},  {0xFFFF, 0, 0x7FFF, 0, 0},
        {200, 1, 32, 300000, 0},  {0, 1, 0xFFD8, 0, -40},  // -40 F
        {60000, 1, 77, 1000, 25},
    };
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        EXPECT_TRUE(DSM_ParseTelemetry(be_packet(0x7E, {c.period, c.volts, c.temp}), false));
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_RPM1], c.rpm) << c.period;
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], c.volts);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_TEMP1], c.celsius) << c.temp;
        for (int v : {TELEM_DSM_FLOG_RPM1, TELEM_DSM_FLOG_VOLT2, TELEM_DSM_FLOG_TEMP1})
            EXPECT_TRUE(TELEMETRY_IsUpdated(v));
    }
}

TEST(DsmDecode, Gps) {
    TELEMETRY_Reset();
    DSM_ResetTelemetry();
    // Status first: speed 12.5 knots, 13:45:07, 9 satellites, altitude high byte 0x01.
    const Bytes status = {0x17, 0, 0x25, 0x01, 0, 0x07, 0x45, 0x13, 0x09, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(DSM_ParseTelemetry(status, false));
    // The BCD speed 0125 is in tenths of a knot and the result in mm/s, with integer division:
    // 173625 / 27 = 6430.
    EXPECT_EQ(Telemetry.velocity, 125 * 1389 / 27);
    EXPECT_EQ(Telemetry.time, TELEMETRY_PackTime(0, 0, 0, 13, 45, 7));
    EXPECT_EQ(Telemetry.satcount, 9);
    for (int v : {TELEM_GPS_SPEED, TELEM_GPS_TIME, TELEM_GPS_SATCOUNT}) EXPECT_TRUE(TELEMETRY_IsUpdated(v));

    // Position: altitude 0x2345 (BCD, with the high byte 01 -> 1234500 mm),
    // 48 deg 12.3456 min N, 116 deg 01.5000 min W (100 deg offset flag), heading 271.5.
    const Bytes pos = {0x16, 0, 0x45, 0x23, 0x56, 0x34, 0x12, 0x48, 0x00, 0x50, 0x01, 0x16, 0x15, 0x27, 0, 0};
    Bytes p = pos;
    // West has no bit of its own; it is the absence of 0x02, just as south is the absence of 0x01.
    // Bit 0x04 adds 100 degrees to the two BCD digits, turning 16 into 116.
    p[15] = 0x01 | 0x04;  // north, west, longitude beyond 99 degrees, altitude positive
    EXPECT_TRUE(DSM_ParseTelemetry(p, false));
    EXPECT_EQ(Telemetry.altitude, 1234500);
    // Angles are in thousandths of an arc second: 3600000 per degree and 6 per ten-thousandth of a
    // minute, so 12.3456 minutes add 740736.
    EXPECT_EQ(Telemetry.latitude, 48 * 3600000 + 123456 * 6);
    EXPECT_EQ(Telemetry.longitude, -(116 * 3600000 + 15000 * 6));
    EXPECT_EQ(Telemetry.heading, 2715);  // w6, bytes 12-13
    for (int v : {TELEM_GPS_ALT, TELEM_GPS_LAT, TELEM_GPS_LONG, TELEM_GPS_HEADING})
        EXPECT_TRUE(TELEMETRY_IsUpdated(v));
    // South, east, negative altitude.
    p[15] = 0x82;
    EXPECT_TRUE(DSM_ParseTelemetry(p, false));
    // The altitude high byte still comes from the status packet decoded earlier, so the decoder
    // must keep it across several position packets. Bit 0x80 only changes the sign.
    EXPECT_EQ(Telemetry.altitude, -1234500);
    EXPECT_EQ(Telemetry.latitude, -(48 * 3600000 + 123456 * 6));
    EXPECT_EQ(Telemetry.longitude, 16 * 3600000 + 15000 * 6);
    // Short packets of every type are refused.
    for (uint8_t type : {0x03, 0x16, 0x17, 0x7E, 0x7F})
        EXPECT_FALSE(DSM_ParseTelemetry(std::span<const uint8_t>(Bytes{type, 0, 1, 2}.data(), 4), false));
}

}  // namespace
