// WFLY from the bytes it writes to the CYRF6936: identifier and hop channels,
// the bind packet and its echo handshake, the bit-packed data packets and hop
// announcements, the channel count and value limits, options and timing.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "protocol/cyrf6936.h"
#include "protocol/proto_desc.h"
#include "protocol/protocol.h"
#include "tests/protocol/command_answers.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_CYRF6936;
constexpr int32_t FIXED = 0x123456;
constexpr uint8_t RX_ABORT = 0x29;

// The identifier: the generator fed the serial number, the fixed id when set
// and four rounds of 0; address bytes 1-3 are bits 8-15, 16-23, 24-31. The
// first hop c comes from the shared generator (rand32 from its start value)
// mod 14 + 10, plus 1 on a multiple of 3; hops c, c + 30, c + 45 and
// (addr1 & 3) * 3 + 12.
struct Ident {
    uint8_t a1, a2, a3;
    Bytes hops;
};
Ident expected_ident(int32_t fixed_id) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {.serial = true}, 4);
    Ident id{static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 24), {}};
    uint32_t r = 0xB2C54A2F;
    uint8_t c = static_cast<uint8_t>(rand32_r(&r, 0) % 14 + 10);
    if (c % 3 == 0) c++;
    id.hops = {c, static_cast<uint8_t>(c + 30), static_cast<uint8_t>(c + 45),
               static_cast<uint8_t>((id.a1 & 3) * 3 + 12)};
    return id;
}

uint8_t sum(const Bytes& b, size_t n) {
    uint8_t s = 0;
    for (size_t i = 0; i < n; i++) s = static_cast<uint8_t>(s + b[i]);
    return s;
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %.
void SetTestChannels() {
    const int32_t v[] = {-15000, -10000, 0, 5000, 10000, 15000};
    for (int i = 0; i < 6; i++) Channels[i] = v[i];
}

struct Step {
    uint32_t delay;
    Transactions log;
};

class Wfly : public ::testing::Test {
protected:
    ProtocolHarness h;

    void Start(bool bind, int32_t fixed_id = FIXED, int channels = 9, int16_t fine = 0) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_WFLY;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = fine;
        if (bind)
            WFLY_Cmds(CMD_BIND);
        else
            WFLY_Cmds(CMD_INIT);
    }
    Step Call() {
        Step s{};
        s.log = h.RunCallback(&s.delay);
        return s;
    }
    // The data packets (and their callbacks' channel writes) of n calls.
    std::vector<Bytes> Packets(int calls, std::vector<uint8_t>* hops = nullptr,
                               std::vector<uint32_t>* d = nullptr) {
        std::vector<Bytes> out;
        for (int i = 0; i < calls; i++) {
            const Step s = Call();
            if (d) d->push_back(s.delay);
            for (auto& p : SentPackets(s.log, CHIP)) out.push_back(p);
            if (hops)
                for (auto& w : WritesOf(s.log, CHIP, CYRF_CHANNEL)) hops->push_back(w.at(0));
        }
        return out;
    }
};

TEST_F(Wfly, CommandAnswers) {
    Start(false);
    ExpectAnswers(WFLY_Cmds, {
                                 {CMD_NUM_CHANNELS, 9},
                                 {CMD_DEFAULT_NUM_CHANNELS, 9},
                                 {CMD_AUTOBIND_ENABLED, 0},
                                 {CMD_CURRENT_ID, FIXED},
                                 {CMD_TELEMETRY_STATE, -1},
                             });
    ExpectOptionStrings(WFLY_Cmds, {"Freq-Fine", "-300", "300", "655361", nullptr, nullptr});
    EXPECT_TRUE(h.TimerRunning());
    ExpectStopsAndChecksTheModule(h, WFLY_Cmds);
    EXPECT_EQ(PROTOCOL_Binding(), 0) << "CMD_INIT starts without binding";
}

TEST_F(Wfly, BindPacketCarriesTheIdentifierForFixedIdZeroAndSet) {
    for (int32_t fixed : {0, FIXED}) {
        Start(true, fixed);
        const Ident id = expected_ident(fixed);
        EXPECT_EQ(PROTOCOL_Binding(), 1500000) << "ms";
        const Transactions setup = h.Take();
        // Bind configuration: SOP code of binding, channel 9, tuning centred.
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_SOP_CODE).at(0),
                  (Bytes{0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46}));
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_CHANNEL).back(), Bytes{9});
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_TX_OFFSET_LSB).back(), Bytes{0x55});
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_TX_OFFSET_MSB).back(), Bytes{0x05});
        EXPECT_EQ(WritesOf(setup, CHIP, CYRF_CRC_SEED_LSB).back(), Bytes{0x00});
        // The template with bytes 5, 6 = addr 2, 3, byte 7 = rf_ch_num, and
        // byte 15 = sum of 0-14: the template's other bytes sum to 0xBC.
        const Bytes p = h.NextPacket(CHIP, nullptr, 1);
        const Bytes want = {0x1C, 0xA7,  0x60,  0x04,
                            0x04, id.a2, id.a3, id.hops[3],
                            0xC5, 0x40,  0x8A,  0x37,
                            0xE0, 0xE8,  0x03,  static_cast<uint8_t>(0xBC + id.a2 + id.a3 + id.hops[3])};
        EXPECT_EQ(p, want) << fixed;
    }
    EXPECT_NE(expected_ident(0).a2, expected_ident(FIXED).a2) << "the fixed id changes the identifier";
}

TEST_F(Wfly, DataPacketPacksTenBitValuesLeastSignificantFirst) {
    Start(false, FIXED, 6);
    SetTestChannels();
    const Ident id = expected_ident(FIXED);
    const Transactions first = h.RunCallback();  // data set-up, then the first packet
    // Data configuration: CRC seed from address bytes 2, 3; the data SOP code.
    EXPECT_EQ(WritesOf(first, CHIP, CYRF_CRC_SEED_LSB).back(), Bytes{id.a2});
    EXPECT_EQ(WritesOf(first, CHIP, CYRF_CRC_SEED_MSB).back(), Bytes{id.a3});
    EXPECT_EQ(WritesOf(first, CHIP, CYRF_SOP_CODE).at(0),
              (Bytes{0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A}));
    const auto ps = SentPackets(first, CHIP);
    ASSERT_EQ(ps.size(), 1u);
    // v = value * 348 / 10000 + 499, limited to 0..1023:
    //   -150 % -> -23 -> 0; -100 % 151 (0x097); 0 499 (0x1F3); +50 % 673
    //   (0x2A1); +100 % 847 (0x34F); +150 % 1021 (0x3FD).
    // From bit 6 of byte 3: ch1 bits 30-39 (0); ch2 byte 5 = 0x97, byte 6
    // bits 0-1 = 0; ch3 byte 6 bits 2-7 = 0x33 << 2 = 0xCC, byte 7 bits 0-3 =
    // 7; ch4 byte 7 bits 4-7 = 1 -> 0x17, byte 8 bits 0-5 = 0x2A; ch5 byte 8
    // bits 6-7 = 3 -> 0xEA, byte 9 = 0xD3; ch6 byte 10 = 0xFD, byte 11 = 3.
    // Byte 2 = 6 - 3, byte 3 = packet_count 1 >> 2 = 0. Length 12, then the
    // sum: the channel bytes and 3 add to 0x3A.
    const Bytes want = {id.a2,
                        id.a3,
                        0x03,
                        0x00,
                        0x00,
                        0x97,
                        0xCC,
                        0x17,
                        0xEA,
                        0xD3,
                        0xFD,
                        0x03,
                        static_cast<uint8_t>(id.a2 + id.a3 + 0x3A)};
    EXPECT_EQ(ps[0], want);
}

TEST_F(Wfly, HopAnnouncementEveryFourthPacketAndFourChannelLengths) {
    Start(false, FIXED, 4);
    const Ident id = expected_ident(FIXED);
    std::vector<uint8_t> hops;
    std::vector<uint32_t> delays;
    const auto ps = Packets(8, &hops, &delays);
    ASSERT_EQ(ps.size(), 8u);
    for (int i = 0; i < 8; i++) {
        const int count = i + 1;  // counted before the packet is built
        if (count % 4 == 3) {
            // 0x70 04 00 04, hops 0, 0, 1, 2; length 10 + checksum.
            const Bytes body = {id.a2, id.a3,      0x70,       0x04,       0x00,
                                0x04,  id.hops[0], id.hops[0], id.hops[1], id.hops[2]};
            Bytes want = body;
            want.push_back(sum(body, body.size()));
            EXPECT_EQ(ps[i], want) << i;
        } else {
            EXPECT_EQ(ps[i].size(), 10u) << "4 channels: 9 bytes + checksum";
            EXPECT_EQ(ps[i][2], 1) << "4 - 3";
            EXPECT_EQ(ps[i][3] & 0x3F, (count >> 2) & 0x3F);
            EXPECT_EQ(ps[i][9], sum(ps[i], 9));
        }
    }
    // Channel on packet_count mod 4 and the delay after it.
    std::vector<uint8_t> want_hops;
    std::vector<uint32_t> want_delays;
    constexpr uint32_t delay_by[4] = {1393, 1330, 1555, 1093};
    for (int count = 1; count <= 8; count++) {
        want_hops.push_back(id.hops[count % 4]);
        want_delays.push_back(delay_by[count % 4]);
    }
    EXPECT_EQ(hops, want_hops);
    EXPECT_EQ(delays, want_delays);
}

// A model with more channels than the packet holds sends nine; a value
// below about -143 % is limited to 0 rather than wrapping to near 1023.
TEST_F(Wfly, ChannelCountAndValuesStayWithinThePacket) {
    struct Case {
        int model_channels;
        int sent;  // channels packed
    } cases[] = {{2, 4}, {4, 4}, {9, 9}, {12, 9}, {16, 9}};
    for (const auto& c : cases) {
        Start(false, FIXED, c.model_channels);
        for (int i = 0; i < 16; i++) Channels[i] = 10000;
        const Bytes p = Packets(1).at(0);
        // (30 + 10 n + 7) / 8 bytes, then the checksum.
        EXPECT_EQ(p.size(), static_cast<size_t>((30 + 10 * c.sent + 7) / 8 + 1)) << c.model_channels;
        EXPECT_EQ(p[2], c.sent - 3) << c.model_channels;
        EXPECT_EQ(p.back(), sum(p, p.size() - 1));
    }
    // v * 348 / 10000 + 499: -143.4 % gives 0; -143.7 % gives -1 and -150 %
    // gives -23, which ten bits would send as 1023 and 1001: limited to 0.
    // -143 % gives 2; +150 % 1021; +300 % would be 1543: limited to 1023.
    struct Value {
        int32_t v;
        uint16_t want;
    } values[] = {{-15000, 0},   {-14370, 0}, {-14340, 0},   {-14300, 2},
                  {-10000, 151}, {0, 499},    {15000, 1021}, {30000, 1023}};
    for (const auto& val : values) {
        Start(false, FIXED, 4);
        Channels[0] = val.v;
        const Bytes p = Packets(1).at(0);
        const uint16_t got = static_cast<uint16_t>((p[3] >> 6) | (p[4] << 2));
        EXPECT_EQ(got, val.want) << val.v;
    }
}

TEST_F(Wfly, FreqFineTunesAndIsReappliedWhenChanged) {
    Start(true, FIXED, 9, -300);  // 0x555 - 300 = 0x429
    const Transactions setup = h.Take();
    EXPECT_EQ(WritesOf(setup, CHIP, CYRF_TX_OFFSET_LSB).back(), Bytes{0x29});
    EXPECT_EQ(WritesOf(setup, CHIP, CYRF_TX_OFFSET_MSB).back(), Bytes{0x04});

    Start(false);
    Model.protocol_opts[0] = 300;  // 0x555 + 300 = 0x681
    const Step first = Call();
    EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_TX_OFFSET_LSB).back(), Bytes{0x81});
    EXPECT_EQ(WritesOf(first.log, CHIP, CYRF_TX_OFFSET_MSB).back(), Bytes{0x06});
    const Step again = Call();
    EXPECT_TRUE(WritesOf(again.log, CHIP, CYRF_TX_OFFSET_LSB).empty()) << "unchanged: not re-applied";
    Model.tx_power = static_cast<TxPower>(3);
    const Step power = Call();
    ASSERT_FALSE(WritesOf(power.log, CHIP, CYRF_TX_CFG).empty());
    EXPECT_EQ(WritesOf(power.log, CHIP, CYRF_TX_CFG).back().at(0) & 7, 3);
}

TEST_F(Wfly, BindRoundWithoutAnAnswerRetriesThenAborts) {
    Start(true);
    std::vector<uint32_t> delays;
    Transactions last;
    for (int i = 0; i < 13; i++) {
        Step s = Call();
        delays.push_back(s.delay);
        if (i == 11) last = s.log;
    }
    // Send 2500, listen 700, ten answer checks of 700 (the tenth aborts),
    // then the next bind packet.
    EXPECT_EQ(delays,
              (std::vector<uint32_t>{2500, 700, 700, 700, 700, 700, 700, 700, 700, 700, 700, 700, 2500}));
    const auto w = RegisterWrites(last, CHIP);
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w[w.size() - 3], (RegWrite{RX_ABORT, {0x20}}));
    EXPECT_EQ(w[w.size() - 2], (RegWrite{CYRF_XACT_CFG, {0x21}}));
    EXPECT_EQ(w[w.size() - 1], (RegWrite{RX_ABORT, {0x00}}));
}

TEST_F(Wfly, AnswersAreEchoedAndOneWithByteTwo100EndsBinding) {
    Start(true);
    const Bytes bind = h.NextPacket(CHIP, nullptr, 1);
    auto answer_with = [&](Bytes a) {
        h.QueueRead(CHIP, CYRF_RX_IRQ_STATUS, {0x02, 0x02});
        h.QueueRead(CHIP, CYRF_RX_COUNT, {16});
        h.QueueRead(CHIP, CYRF_RX_BUFFER, a);
        Call();  // listen
        return Call();
    };
    auto with_sum = [](Bytes a) {
        a[15] = sum(a, 15);
        return a;
    };
    // Ten bytes differ from ours: ignored, the next bind packet is unchanged.
    Bytes few = bind;
    for (int i = 0; i < 6; i++) few[i] ^= 0xFF;
    EXPECT_EQ(answer_with(with_sum(few)).delay, 200u);
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 1), bind);
    // A wrong checksum: ignored.
    Bytes bad = bind;
    bad[2] = 0x55;
    bad[15] = static_cast<uint8_t>(sum(bad, 15) + 1);
    answer_with(bad);
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 1), bind);
    // Five bytes differ (ten of fifteen match): sent back as the next packet.
    Bytes echo = bind;
    for (int i = 8; i < 13; i++) echo[i] = static_cast<uint8_t>(i);
    echo = with_sum(echo);
    answer_with(echo);
    EXPECT_EQ(h.NextPacket(CHIP, nullptr, 1), echo);
    // Byte 2 = 100 ends binding; the data set-up follows after 10000.
    Bytes done = echo;
    done[2] = 100;
    done = with_sum(done);
    const Step end = answer_with(done);
    EXPECT_EQ(end.delay, 10000u);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const Bytes data = Packets(1).at(0);
    EXPECT_EQ(data[2], 6) << "a data packet for 9 channels";
}

TEST_F(Wfly, AReceiveErrorAbortsAtOnceAndBindingEndsAfter1500Packets) {
    Start(true);
    h.SetRegister(CHIP, CYRF_RX_IRQ_STATUS, 0x01);  // receive error every time
    int bind_packets = 0;
    for (int i = 0; i < 3 * 1500 && PROTOCOL_Binding(); i++)
        bind_packets += static_cast<int>(SentPackets(Call().log, CHIP).size());
    EXPECT_EQ(bind_packets, 1500);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    const Bytes data = Packets(1).at(0);
    EXPECT_EQ(data[2], 6);
}
}  // namespace
