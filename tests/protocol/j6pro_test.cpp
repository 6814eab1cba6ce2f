// J6Pro from the bytes it writes to the CYRF6936: the manufacturer-id based
// identifier, the bind request and handshake, the SOP code and CRC seed of
// the data phase, the data packet (slots 9-12 always 0xFF), hops and timing.
#include <gtest/gtest.h>

#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"

namespace {
// Each test plays the chip's side through scripted register reads and compares the register
// writes, packets and delays that every callback produces. Start prepares the model and the id the
// chip will report, then issues the bind or init command; from there the protocol advances one
// state per Call. What a callback is to receive must therefore be queued before the Call that
// polls for it. Expected packets are built by hand from the ids below, so a change in byte order
// or in id handling shows up as a mismatch.
constexpr int CHIP = SPICHIP_CYRF6936;
constexpr uint8_t RX_LENGTH = 0x0A;
constexpr int32_t FIXED = 0x123456;
const Bytes MFG = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
// The manufacturer id with the fixed id's bytes (lowest first) XORed into
// bytes 0-3: 11^56, 22^34, 33^12, 44^00.
const Bytes MFG_FIXED = {0x47, 0x16, 0x21, 0x44, 0x55, 0x66};
// On the echoing bus the scan (min 8, 5 apart) picks 8, 13 and 18; the
// fourth hop repeats the first.
const Bytes HOPS = {8, 13, 18, 8};

// What one callback did: its bus traffic and the wait it asked for in microseconds, so 3 * 3550 +
// 13900 = 24550 is one 24.55 ms frame.
struct Step {
    uint32_t delay;
    Transactions log;
};

class J6Pro : public ::testing::Test {
protected:
    ProtocolHarness h;

    void Start(bool bind, int32_t fixed_id = FIXED, int channels = 6) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_J6PRO;
        Model.fixed_id = fixed_id;
        // Queued ahead of the command, because every identifier, SOP code and seed expected below
        // derives from this answer.
        h.QueueRead(CHIP, CYRF_MFG_ID, MFG);
        J6PRO_Cmds(bind ? CMD_BIND : CMD_INIT);
    }
    Step Call() {
        Step s{};
        s.log = h.RunCallback(&s.delay);
        return s;
    }
    // The defaults describe an answer the protocol accepts, so a caller spoils one value at a
    // time. Irq 0x12 differs from 0x1A only in bit 0x08, and the handshake test expects that alone
    // to cause a rejection.
    void QueueAnswer(const Bytes& a, uint8_t irq = 0x1A, uint8_t length = 15, uint8_t count = 15) {
        h.QueueRead(CHIP, CYRF_RX_IRQ_STATUS, {irq});
        h.QueueRead(CHIP, RX_LENGTH, {length});
        h.QueueRead(CHIP, CYRF_RX_COUNT, {count});
        h.QueueRead(CHIP, CYRF_RX_BUFFER, a);
    }
    // Bytes 9-14 become 0xB9 to 0xBE, all different, so a confirmation that lost or shifted the
    // tail would not compare equal. The id must hold at least six bytes, as at() throws otherwise.
    Bytes Answer(const Bytes& id, uint8_t type = 3) {
        // Type, two bytes of the receiver's, our id in bytes 3-8, then more.
        Bytes a(15);
        a[0] = type;
        a[1] = 0xA1;
        a[2] = 0xA2;
        for (size_t i = 0; i < 6; i++) a[3 + i] = id.at(i);
        for (size_t i = 9; i < 15; i++) a[i] = static_cast<uint8_t>(0xB0 + i);
        return a;
    }
};

TEST_F(J6Pro, CommandAnswers) {
    Start(false);
    EXPECT_EQ(J6PRO_Cmds(CMD_NUM_CHANNELS), 12);
    EXPECT_EQ(J6PRO_Cmds(CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(J6PRO_Cmds(CMD_AUTOBIND_ENABLED), 0);
    EXPECT_EQ(J6PRO_Cmds(CMD_CURRENT_ID), 0);
    EXPECT_EQ(J6PRO_Cmds(CMD_GET_OPTIONS), 0);
    EXPECT_EQ(J6PRO_Cmds(CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(J6PRO_Cmds(CMD_DEINIT), 1);
    EXPECT_FALSE(h.TimerRunning());
    EXPECT_EQ(J6PRO_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(J6Pro, ChipSetUpAndBindRequestForFixedIdZeroAndSet) {
    struct Case {
        int32_t fixed;
        Bytes id;
    } cases[] = {{0, MFG}, {FIXED, MFG_FIXED}};
    for (const auto& c : cases) {
        Start(true, c.fixed);
        EXPECT_EQ(PROTOCOL_Binding(), -1) << "until the handshake ends";
        // Collects the traffic of the bind command itself, before the first callback runs.
        const Transactions setup = h.Take();
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_DATA_CODE).at(0),
                  (Bytes{0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3, 0x01, 0x2B, 0xF1, 0xDB, 0x01, 0x32,
                         0xBE, 0x6F}));
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_PREAMBLE).at(0), (Bytes{0x02, 0x33, 0x33}));
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_TX_CFG).at(0), Bytes{0x2F});
        const Step first = Call();
        EXPECT_EQ(first.delay, 3000u);
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_SOP_CODE).at(0),
                  (Bytes{0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49}));
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_CRC_SEED_LSB).at(0), Bytes{0x00});
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_CHANNEL).back(), Bytes{0x52});
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_TX_LENGTH).back(), Bytes{9});
        // Three leading bytes plus the six of the id make the 9 expected in the length register.
        Bytes want = {0x01, 0x01, 0x56};
        want.insert(want.end(), c.id.begin(), c.id.end());
        EXPECT_EQ(SentPackets(first.log, CHIP).at(0), want) << c.fixed;
    }
}

TEST_F(J6Pro, HandshakeRepeatsTheRequestUntilAMatchingAnswer) {
    Start(true);
    EXPECT_EQ(Call().delay, 3000u);  // request
    const Step listen = Call();
    EXPECT_EQ(listen.delay, 30000u);
    EXPECT_EQ(WritesOf(listen.log, CHIP, CYRF_CHANNEL).back(), Bytes{0x53});
    EXPECT_EQ(WritesOf(listen.log, CHIP, CYRF_RX_CTRL).back(), Bytes{0x80});
    // No answer, a wrong type, a wrong id, a wrong length: the request again.
    Bytes other_id = MFG_FIXED;
    // Only the lowest bit of the last id byte changes, 0x66 to 0x67, so a comparison that stopped
    // short of the sixth byte would wrongly accept this answer.
    other_id[5] ^= 1;
    struct Bad {
        Bytes answer;
        uint8_t irq, length, count;
    } bad[] = {
        {{}, 0x00, 0, 0},
        {Answer(MFG_FIXED, 4), 0x1A, 15, 15},
        {Answer(other_id), 0x1A, 15, 15},
        {Answer(MFG_FIXED), 0x1A, 14, 15},
        {Answer(MFG_FIXED), 0x1A, 15, 16},
        {Answer(MFG_FIXED), 0x12, 15, 15},
    };
    Bytes request = {0x01, 0x01, 0x56};
    request.insert(request.end(), MFG_FIXED.begin(), MFG_FIXED.end());
    for (const auto& b : bad) {
        // The empty case queues nothing, so its irq, length and count go unused. Each pass begins
        // just after a listen call, which makes the next Call the one that judges the answer.
        if (!b.answer.empty()) QueueAnswer(b.answer, b.irq, b.length, b.count);
        EXPECT_EQ(Call().delay, 500u);
        const Step again = Call();
        EXPECT_EQ(again.delay, 3000u);
        EXPECT_EQ(SentPackets(again.log, CHIP).at(0), request) << "the request, not the rejected answer";
        // Listens again, so that the next pass, or the matching answer after the loop, meets the
        // state that checks for a reply.
        Call();
        // Drops scripted reads left over from a rejected answer, which would otherwise be taken
        // for part of the next one.
        SPIBUS_ClearScript();
    }
    // A matching answer: confirmed six times with byte 0 = 5 on channel 0x54.
    const Bytes answer = Answer(MFG_FIXED);
    QueueAnswer(answer);
    const Step ok = Call();
    EXPECT_EQ(ok.delay, 2000u);
    EXPECT_EQ(WritesOf(ok.log, CHIP, CYRF_CHANNEL).back(), Bytes{0x54});
    Bytes confirm = answer;
    // Only the type byte changes; the other 14 bytes go back as they were received.
    confirm[0] = 0x05;
    for (int i = 0; i < 6; i++) {
        const Step s = Call();
        EXPECT_EQ(s.delay, 4600u);
        EXPECT_EQ(SentPackets(s.log, CHIP).at(0), confirm) << i;
    }
    // The sixth confirmation does not end binding yet: that happens in the next callback, which
    // also sends the first data packet.
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    const Step data = Call();
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    EXPECT_EQ(SentPackets(data.log, CHIP).at(0).at(0), 0xAA);
}

TEST_F(J6Pro, DataCodesFromTheManufacturerId) {
    // Fixed id 0, m = 11 22 33 44 55 66: row (11+22+33+44-66) & FF = 68,
    // 68 mod 19 = 11; seed (33+44-55+66) = 0x88, (22-55+66) = 0x33.
    // Fixed id set, m = 47 16 21 44 55 66: row 92 mod 19 = 16; seed
    // (21+44-55+66) = 0x76, (16-55+66) = 0x27.
    struct Case {
        // In the sums above the row is decimal (17 + 34 + 51 + 68 - 102 = 68) and the seeds are
        // hexadecimal; the first seed is the high byte, the second the low one.
        int32_t fixed;
        Bytes sop;
        uint8_t seed_lsb, seed_msb;
    } cases[] = {
        {0, {0xE2, 0xF8, 0xCC, 0x91, 0x3C, 0x37, 0xCC, 0x91}, 0x33, 0x88},
        {FIXED, {0xB6, 0x31, 0xAE, 0x46, 0x5A, 0xCC, 0xAE, 0x46}, 0x27, 0x76},
    };
    for (const auto& c : cases) {
        Start(false, c.fixed);
        const Step first = Call();
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_SOP_CODE).back(), c.sop) << c.fixed;
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_CRC_SEED_LSB).back(), Bytes{c.seed_lsb});
        EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_CRC_SEED_MSB).back(), Bytes{c.seed_msb});
    }
}

TEST_F(J6Pro, DataPacketTenBitChannelsAndSlotsNineToTwelveAlwaysFF) {
    // Both counts must give the same packet: slots 7 and 8 carry their values even with a model of
    // 6 channels, and 12 channels do not open slots 9-12, although those inputs are not all zero.
    for (int channels : {6, 12}) {
        Start(false, FIXED, channels);
        const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000, 0, 0, 10000, -10000, 5000, 0};
        for (int i = 0; i < 12; i++) Channels[i] = v[i];
        // 512 + value * 512 / 10000 limited to 0..1023: 0, 0, 512, 768, 1023,
        // 1023, 512, 512. Low bytes 00 00 00 00 FF FF 00 00; bits 8-9 at bit
        // 2i: 2 << 4 | 3 << 6 | 3 << 8 | 3 << 10 | 2 << 12 | 2 << 14 = 0xAFE0.
        const Bytes want = {0xAA, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00,
                            0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0xAF, 0x00};
        EXPECT_EQ(h.NextPacket(CHIP, nullptr, 1), want) << channels << " channels";
    }
}

TEST_F(J6Pro, FrameOfFourPacketsOnThreeChannels) {
    Start(false);
    std::vector<uint32_t> delays;
    std::vector<uint8_t> hops;
    std::vector<Bytes> power;
    for (int i = 0; i < 8; i++) {
        const Step s = Call();
        delays.push_back(s.delay);
        for (const auto& w : WritesOf(s.log, CHIP, CYRF_CHANNEL)) hops.push_back(w.at(0));
        // Changed after the first packet of a frame, so the new power must wait for call 4, which
        // opens the second frame.
        if (i == 0) Model.tx_power = static_cast<TxPower>(5);
        if (i == 4) power = WritesOf(s.log, CHIP, CYRF_TX_CFG);
    }
    // The first call also runs the channel scan (80 channel writes).
    ASSERT_GE(hops.size(), 8u);
    // Only the last eight writes belong to the packets. Channel 8 comes twice in a row where
    // frames meet, as the fourth hop equals the first.
    EXPECT_EQ(Bytes(hops.end() - 8, hops.end()), (Bytes{8, 13, 18, 8, 8, 13, 18, 8}));
    EXPECT_EQ(delays, (std::vector<uint32_t>{3550, 3550, 3550, 13900, 3550, 3550, 3550, 13900}))
        << "24.55 ms frames";
    ASSERT_EQ(power.size(), 1u) << "power set at the start of each frame";
    // The low three bits of the register hold the power level; the rest is masked off.
    EXPECT_EQ(power[0].at(0) & 7, 5);
}
}  // namespace
