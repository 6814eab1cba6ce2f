// S-FHSS from the bytes it writes to the CC2500: identifier, calibration of
// the 30 channels, the packet layout, hopping by the drawn code, fail-safe
// packets, the tuning options and the timing.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_CC2500;
constexpr int32_t FIXED_ID = 0x123456;

// The generator from 0x7649ECA9 fed the serial number and the fixed ID, one
// round, its low 16 bits turned into a word without runs of more than 7.
Bytes expected_id(int32_t fixed_id) {
    // The low 16 bits are taken from the lowest up and shifted into w from the right, so their
    // order is reversed.
    uint32_t a = ExpectedTxIdState(0x7649ECA9, fixed_id, {.serial = true, .id_always = true}, 1) & 0xFFFF;
    // Starts with the opposite of the first bit, so that bit never counts as a repeat. This
    // starting bit is shifted out by the sixteenth step.
    uint16_t w = (a & 1) ? 0 : 1;
    int run = 0;
    for (int i = 0; i < 16; i++) {
        w = static_cast<uint16_t>((w << 1) | (a & 1));
        a >>= 1;
        if ((w & 1) == ((w >> 1) & 1)) {
            // run counts repeats, so 7 means an eighth equal bit, and that one is flipped. Sixteen
            // zeros become 00000001 00000001, or 0x0101.
            if (++run > 6) {
                w ^= 1;
                run = 0;
            }
        } else {
            run = 0;
        }
    }
    return {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

struct Values {
    uint16_t c[4];
};
// Unpacks four 12-bit values, packed without gaps from the low three bits of byte 5 to the top
// five of byte 11. Bytes 04 2B BC give 2048 + 86 + 1 = 2135. The upper bits of byte 5 hold the hop
// channel and the low bits of byte 11 part of the hop code, so both are masked off.
Values decode(const Bytes& p) {
    return {{static_cast<uint16_t>(((p[5] & 7) << 9) | (p[6] << 1) | (p[7] >> 7)),
             static_cast<uint16_t>(((p[7] & 0x7F) << 5) | (p[8] >> 3)),
             static_cast<uint16_t>(((p[8] & 7) << 9) | (p[9] << 1) | (p[10] >> 7)),
             static_cast<uint16_t>(((p[10] & 0x7F) << 5) | (p[11] >> 3))}};
}

// Tests go through Start, Calibrate and Pair in that order, as each consumes a fixed number of
// callbacks and checks their delays. One call too many or too few shifts the later ones out of
// step.
class SFHSS : public ::testing::Test {
protected:
    ProtocolHarness h;
    uint8_t code = 0;

    void Start(int32_t fixed_id = FIXED_ID) {
        h.Reset(0, 8);
        Model.protocol = PROTOCOL_SFHSS;
        Model.fixed_id = fixed_id;
        // The code the protocol draws: the generator's next number, drawn
        // here from a copy so the protocol draws the same.
        uint32_t next = rand_seed;
        // The result is 0 to 27. This must stay directly before CMD_INIT: another draw in between
        // would make the protocol's code differ from this one.
        code = static_cast<uint8_t>(rand32_r(&next, 0) % 28);
        SFHSS_Cmds(CMD_INIT);
        h.Take();
    }
    // Takes 31 calls for 30 channels; one of them sets no channel.
    void Calibrate() {
        for (int i = 0; i < 31; i++) {
            uint32_t d = 0;
            h.RunCallback(&d);
            EXPECT_EQ(d, 2000u);
        }
    }
    // One pair: first packet, second packet, tune.
    std::vector<Bytes> Pair(Transactions* log = nullptr) {
        // The three delays add up to 6800 for a pair. The log passed in is replaced, not extended,
        // so it holds the writes of this pair alone.
        Transactions all;
        for (uint32_t want : {1630u, 2020u, 3150u}) {
            uint32_t d = 0;
            const auto t = h.RunCallback(&d);
            EXPECT_EQ(d, want);
            all.insert(all.end(), t.begin(), t.end());
        }
        if (log) *log = all;
        return SentPackets(all, CHIP);
    }
};

TEST_F(SFHSS, CommandAnswers) {
    EXPECT_EQ(SFHSS_Cmds(CMD_NUM_CHANNELS), 8);
    EXPECT_EQ(SFHSS_Cmds(CMD_DEFAULT_NUM_CHANNELS), 8);
    EXPECT_EQ(SFHSS_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(SFHSS_Cmds(CMD_TELEMETRY_STATE), -1);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(SFHSS_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(SFHSS_Cmds(CMD_GET_OPTIONS));
    // Each option is a name, its lowest and its highest value, closed by a null; a further null
    // ends the whole list. EXPECT_STREQ accepts two nulls as equal, so the separators are checked
    // too.
    const char* const expected[] = {"Freq-Fine",   "-127", "127", nullptr,
                                    "Freq-Coarse", "-127", "127", nullptr};
    for (int i = 0; i < 8; i++) EXPECT_STREQ(opts[i], expected[i]) << i;
    EXPECT_EQ(opts[8], nullptr);
    EXPECT_EQ(SFHSS_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(SFHSS, ChipSetUpAndCalibration) {
    Model.tx_power = static_cast<TxPower>(2);
    SFHSS_Cmds(CMD_INIT);
    auto log = h.Take();
    const auto w = RegisterWrites(log, CHIP);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].reg, 0x00);
    EXPECT_EQ(w[0].data,
              (Bytes{0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0x0D, 0x04, 0x0C, 0x29, 0x10, 0x06, 0x00,
                     0x5C, 0x4E, 0xC4, 0x7C, 0x43, 0x83, 0x23, 0x3B, 0x44, 0x07, 0x0C, 0x08, 0x1D,
                     0x1C, 0x43, 0x40, 0x91, 0x57, 0x6B, 0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x11, 0x11}));
    EXPECT_EQ(w[3], (RegWrite{0x3E, {0x46}}));  // power level 2
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 10000u);
    // Channel i at i * 6 + 16, each calibrated and its FSCAL3-1 kept.
    for (int i = 0; i < 30; i++)
        h.QueueRead(CHIP, 0x23, {static_cast<uint8_t>(i), 0x20, static_cast<uint8_t>(0x40 + i)});
    // Drops the set-up writes, so that the 30 writes to register 0x0A counted below come from the
    // calibration calls alone.
    log.clear();
    for (int i = 0; i < 31; i++) {
        const auto t = h.RunCallback();
        log.insert(log.end(), t.begin(), t.end());
    }
    const auto ch = WritesOf(log, CHIP, 0x0A);
    ASSERT_EQ(ch.size(), 30u);
    for (int i = 0; i < 30; i++) EXPECT_EQ(ch[i], Bytes{static_cast<uint8_t>(i * 6 + 16)});
    // The first packet goes out on channel 0 with its calibration.
    Transactions t;
    h.NextPacket(CHIP, &t);
    // The queued reads differ by channel, so these bytes prove that the values read for channel 0
    // are written back; channel 1 would give 01 20 41.
    EXPECT_EQ(WritesOf(t, CHIP, 0x23), (std::vector<Bytes>{{0x00, 0x20, 0x40}}));
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %: 1520 - v * 410 / 10000
// limited to 905..2135: 2135, 1930, 1520, 1315, 1110, 905; 7 and 8 at 1520.
TEST_F(SFHSS, PacketPair) {
    for (int32_t id : {FIXED_ID, 0}) {
        Start(id);
        const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
        for (int i = 0; i < 6; i++) Channels[i] = v[i];
        Calibrate();
        const Bytes t = expected_id(id);
        const auto p = Pair();
        ASSERT_EQ(p.size(), 2u);
        // The five-bit code is split over two bytes: its top three bits end byte 11 and its low
        // two begin byte 12. Code 27 (11011) gives hi = 6 and lo = 0xC0.
        const uint8_t hi = (code >> 2) & 7, lo = static_cast<uint8_t>(code << 6);
        // Flags 2 (data), channels 1-4 on rf channel 0.
        EXPECT_EQ(p[0], (Bytes{0x81, t[0], t[1], 0, 0, 0x04, 0x2B, 0xBC, 0x52, 0xF8, 0x29,
                               static_cast<uint8_t>(0x18 | hi), static_cast<uint8_t>(lo | 0x02)}));
        // Second of the pair: flags 1 | 2 | 8, channels 5-8.
        EXPECT_EQ(p[1], (Bytes{0x81, t[0], t[1], 0, 0, 0x02, 0x2B, 0x1C, 0x4A, 0xF8, 0x2F,
                               static_cast<uint8_t>(0x80 | hi), static_cast<uint8_t>(lo | 0x0B)}));
        // Also proves decode against bytes written out by hand, which the later tests rely on.
        const Values a = decode(p[0]), b = decode(p[1]);
        EXPECT_EQ((std::vector<uint16_t>{a.c[0], a.c[1], a.c[2], a.c[3], b.c[0], b.c[1], b.c[2], b.c[3]}),
                  (std::vector<uint16_t>{2135, 1930, 1520, 1315, 1110, 905, 1520, 1520}));
    }
}

// The hop is a step of code + 2 modulo 31 with place 30 left out. As 31 is prime, each step from 2
// to 29 visits all 30 channels before it repeats, and 40 pairs go past that point.
TEST_F(SFHSS, HopsByTheDrawnCode) {
    Start();
    Calibrate();
    uint8_t ch = 0;
    for (int pair = 0; pair < 40; pair++) {
        const auto p = Pair();
        ASSERT_EQ(p.size(), 2u);
        for (const auto& x : p) EXPECT_EQ(x[5] >> 3, ch) << pair;
        EXPECT_EQ(p[0][12] >> 6, code & 3);
        // + code + 2; past 29: once more when exactly 30, then - 31.
        ch = static_cast<uint8_t>(ch + code + 2);
        if (ch > 29) {
            // With code 8 the step is 10: from 20 it lands on 30, goes on to 40 and ends at 9.
            // Without the extra step 30 - 31 would wrap to 255.
            if (ch == 30) ch = static_cast<uint8_t>(ch + code + 2);
            ch = static_cast<uint8_t>(ch - 31);
        }
        EXPECT_LT(ch, 30);
    }
}

TEST_F(SFHSS, FailsafePacketsInTwoPairsOf1024) {
    Start();
    // The enable flag decides, not the value: channel 5 at 0 still sends 3072, while channels
    // without the flag send 1024. In the first packet channel 3 also has 0x800 set.
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;  // 3072 - 50 * 4096 / 1000 = 2868
    Model.limits[1].flags = CH_FAILSAFE_EN;
    Model.limits[1].failsafe = -128;  // 3596, limited to 0xDFF
    Model.limits[4].flags = CH_FAILSAFE_EN;
    Model.limits[4].failsafe = 0;  // 3072
    Calibrate();
    int failsafe_pairs = 0;
    // Six pairs more than the counter's 1024, so the return to ordinary packets after the wrap is
    // covered as well.
    for (int pair = 0; pair < 1030; pair++) {
        const auto p = Pair();
        ASSERT_EQ(p.size(), 2u);
        const uint8_t f0 = p[0][12] & 0x0F, f1 = p[1][12] & 0x0F;
        // The first packet sees the counter `pair` (mod 1024).
        const int c = pair % 1024;
        if (c == 1020 || c == 1022) {
            failsafe_pairs++;
            EXPECT_EQ(f0, 0x04) << pair;
            EXPECT_EQ(f1, 0x04 | 0x08 | 0x01) << pair;
            const Values a = decode(p[0]), b = decode(p[1]);
            EXPECT_EQ((std::vector<uint16_t>{a.c[0], a.c[1], a.c[2], a.c[3]}),
                      (std::vector<uint16_t>{2868, 0xDFF, 1024 | 0x800, 1024}));
            EXPECT_EQ((std::vector<uint16_t>{b.c[0], b.c[1], b.c[2], b.c[3]}),
                      (std::vector<uint16_t>{3072, 1024, 1024, 1024}));
        } else {
            EXPECT_EQ(f0 & 0x04, 0) << pair;
            EXPECT_EQ(f1 & 0x04, 0) << pair;
            // Inside the window the other packets carry channels without flag 2.
            const bool window = (c & 0x3FC) == 0x3FC;
            EXPECT_EQ(f0 & 0x02, window ? 0 : 2) << pair;
            EXPECT_EQ(f0 & 0x08, (c & 1) ? 8 : 0) << pair;
        }
    }
    EXPECT_EQ(failsafe_pairs, 2);
}

// Tuning and power are written only on a change: nothing in the first pair, one write per register
// in the second, none in the third.
TEST_F(SFHSS, TuningOptionsAndPower) {
    Start();
    Calibrate();
    Transactions log;
    Pair(&log);
    EXPECT_TRUE(WritesOf(log, CHIP, 0x0C).empty());
    Model.protocol_opts[0] = 5;
    Model.protocol_opts[1] = 10;
    Model.tx_power = static_cast<TxPower>(7);
    Pair(&log);
    EXPECT_EQ(WritesOf(log, CHIP, 0x0C), (std::vector<Bytes>{{0x05}}));
    // The coarse value is stored less 60, as a signed byte: 10 - 60 = -50 = 0xCE. The fine value
    // goes out as it is.
    EXPECT_EQ(WritesOf(log, CHIP, 0x0F), (std::vector<Bytes>{{0xCE}}));  // 10 - 60
    EXPECT_EQ(WritesOf(log, CHIP, 0x3E), (std::vector<Bytes>{{0xFF}}));
    Pair(&log);
    EXPECT_TRUE(WritesOf(log, CHIP, 0x0C).empty());
    EXPECT_TRUE(WritesOf(log, CHIP, 0x3E).empty());
}

TEST_F(SFHSS, ChannelsBeyondTheMaximumAreNotRead) {
    // Does not use Start, which fixes the model at 8 channels; here it has 16, twice what the
    // protocol carries.
    h.Reset(0, 16);
    Model.protocol = PROTOCOL_SFHSS;
    SFHSS_Cmds(CMD_INIT);
    Calibrate();
    Channels[7] = 10000;  // channel 8: carried
    Channels[8] = 10000;  // channel 9: not
    const Values b = decode(Pair()[1]);
    // Channel 8 is the last value of the second packet: 1520 - 410 = 1110. The sticks were set
    // after the calibration, so they are read when the packet is built.
    EXPECT_EQ(b.c[3], 1110);
}
}  // namespace
