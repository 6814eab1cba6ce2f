// The NCC1701 protocol from what it writes to the nRF24L01 and what it makes
// of scripted answers: identity, whitened bind and data packets, the bind
// handshake, hopping, receive windows and the answer decoder.
#include <gtest/gtest.h>

#include <array>

#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "hal/power.h"
#include "model/telemetry.h"
#include "protocol/interface.h"
#include "protocol/ncc1701_crypt.h"
#include "protocol/nrf24l01.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/two_way_fixture.h"

using namespace two_way;

namespace {
constexpr int32_t FIXED_ID = 0x123456;
// The whitening bytes. A packet uses all 14, a receiver answer the first 11.
constexpr uint8_t XOR[14] = {0x80, 0x44, 0x64, 0x75, 0x6C, 0x71, 0x2A,
                             0x36, 0x7C, 0xF1, 0x6E, 0x52, 0x09, 0x9D};
// One row gives the first three address bytes and the three data channels. Rows 7 and 8 repeat the
// channels of rows 0 and 1 under other addresses.
struct Row {
    uint8_t addr[3];
    uint8_t ch[3];
};
// clang-format off
constexpr Row ROWS[9] = {
    {{0x6D, 0x97, 0x04}, {72, 67, 38}}, {{0x35, 0x4B, 0x80}, {68, 76, 11}}, {{0x50, 0xE2, 0x32}, {45, 75, 10}},
    {{0xBF, 0x34, 0xF3}, {69, 77, 13}}, {{0xDD, 0x7D, 0x5A}, {70, 40, 35}}, {{0xED, 0x19, 0x06}, {44, 74, 9}},
    {{0xE9, 0xA8, 0x91}, {43, 73, 7}},  {{0x66, 0x17, 0x7D}, {72, 67, 38}}, {{0xC2, 0x93, 0x55}, {68, 76, 11}},
};
// clang-format on

// CRC-16 0x1021 from 0, most significant bit first.
uint16_t crc16(const Bytes& b, size_t n) {
    // n may be less than the size of b, so the CRC can be taken over the front part of a buffer.
    uint16_t c = 0;
    for (size_t i = 0; i < n; i++) {
        c ^= static_cast<uint16_t>(b[i] << 8);
        for (int k = 0; k < 8; k++)
            c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
    }
    return c;
}
// A plain 14-byte packet as it goes on the air: whitened, CRC ^ 0x60DE.
Bytes on_air(Bytes p) {
    // Whitening has to come first, because the CRC covers the whitened bytes. p must hold 14
    // bytes; the CRC follows them, high byte first.
    for (int i = 0; i < 14; i++) p[i] ^= XOR[i];
    const uint16_t c = crc16(p, 14) ^ 0x60DE;
    p.resize(16);
    p[14] = static_cast<uint8_t>(c >> 8);
    p[15] = static_cast<uint8_t>(c);
    return p;
}
// A receiver answer of 11 plain bytes: whitened, CRC over the whitened bytes ^ 0xA950.
Bytes answer(Bytes plain) {
    // Pads a short answer with zeros, so a test can give just the leading bytes. With the CRC it
    // makes 13 bytes on the air.
    plain.resize(11);
    for (int i = 0; i < 11; i++) plain[i] ^= XOR[i];
    const uint16_t c = crc16(plain, 11) ^ 0xA950;
    plain.push_back(static_cast<uint8_t>(c >> 8));
    plain.push_back(static_cast<uint8_t>(c));
    return plain;
}

struct Identity {
    Bytes addr;  // rx_tx_addr
    Row row;
};
Identity identity(int32_t fixed_id) {
    uint32_t s = generator(fixed_id);
    Identity id;
    // The fifth byte is a placeholder until the generator has been stepped once more.
    id.addr = {byte_of(s, 0), byte_of(s, 1), byte_of(s, 2), byte_of(s, 3), 0};
    rand32_r(&s, 0);
    id.addr[4] = byte_of(s, 0);
    // Byte 3 of the generated address picks the row, which then replaces bytes 0 to 2. Bytes 3 and
    // 4 stay as generated.
    id.row = ROWS[id.addr[3] % 9];
    for (int i = 0; i < 3; i++) id.addr[i] = id.row.addr[i];
    return id;
}

class Ncc1701 : public TwoWayTest {
protected:
    Identity id = identity(FIXED_ID);
    void Start(int32_t fixed_id = FIXED_ID) {
        Prepare(PROTOCOL_NCC1701, fixed_id, 5);
        // Worked out again for this fixed id, because Answer, Bind and DataPacket build their
        // bytes from it.
        id = identity(fixed_id);
        Launch(NCC1701_Cmds);
    }
    void Answer(const Bytes& a) { RxPayload(a); }
    // Through both answers of the handshake to the data phase.
    void Bind(uint8_t rx0 = 0x11, uint8_t rx1 = 0x22) {
        Call(2000);  // bind packet
        Call(8333);  // window
        Answer(answer({0, id.addr[0], id.addr[1], rx0, rx1}));
        // The call that accepts a handshake answer sends nothing; its 10333 is the window's 8333
        // plus the 2000 of the send call it stands in for.
        Call(10333);
        status(h, ST_IDLE);
        Call(2000);  // data packet, rx_id 2-4 still 0x20
        Call(8333);
        // Bytes 3 and 4 must repeat the receiver id from the first answer; bytes 8 to 10 bring the
        // remaining three id bytes and end the binding.
        Answer(answer({0, id.addr[0], id.addr[1], rx0, rx1, 0, 0, 0, 0x33, 0x44, 0x55}));
        Call(10333);
        status(h, ST_IDLE);
    }
    // rx holds the five receiver id bytes, two placed before the sticks and three after. The last
    // byte sums the sticks and the flag alone, modulo 256: 30 + 127 + 128 + 128 + 0 = 413, sent as
    // 157.
    Bytes DataPacket(uint8_t thr, uint8_t ele, uint8_t ail, uint8_t rud, uint8_t flag, const Bytes& rx) {
        return on_air({0xAA, id.addr[0], id.addr[1], rx[0], rx[1], thr, ele, ail, rud, rx[2], rx[3], rx[4],
                       flag, static_cast<uint8_t>(thr + ele + ail + rud + flag)});
    }
};

TEST_F(Ncc1701, CommandsAndChipSetUp) {
    // More channels than the protocol has: the count it reports must still be 5.
    Model.num_channels = 16;
    EXPECT_EQ(NCC1701_Cmds(CMD_NUM_CHANNELS), 5);
    EXPECT_EQ(NCC1701_Cmds(CMD_DEFAULT_NUM_CHANNELS), 5);
    EXPECT_EQ(NCC1701_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(NCC1701_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(NCC1701_Cmds(CMD_TELEMETRY_TYPE), TELEM_FRSKY);
    EXPECT_EQ(NCC1701_Cmds(CMD_GET_OPTIONS), 0);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(NCC1701_Cmds(CMD_CURRENT_ID), FIXED_ID);
    NCC1701_Cmds(CMD_INIT);
    const auto log = h.Take();
    const Bytes addr = {0xE7, 0xE7, 0xC7, 0xD7, 0x67};
    // The order counts as well as the values. The payload width of 13 is an answer of 11 bytes and
    // its CRC, and the last CONFIG value, 0x06, leaves the chip's own CRC off, as the packets
    // carry theirs in the payload.
    const std::vector<RegWrite> expected = {
        {0x07, {0x70}}, {0x00, {0x0E}},  // transmit mode
        {0x03, {0x03}}, {0x0A, addr},   {0x10, addr}, {0x07, {0x70}},
        {0x01, {0x00}}, {0x02, {0x01}}, {0x11, {13}}, {0x06, {0x27}},  // 250 kbit/s
        {0x06, {0x21}},                                                // power level 0
        {0x00, {0x06}},
    };
    EXPECT_EQ(RegisterWrites(log, CHIP), expected);
    EXPECT_EQ(Strobes(log, CHIP), (Bytes{NRF24L01_FLUSH_TX, NRF24L01_FLUSH_RX, NRF24L01_FLUSH_RX}));
    // -1 means binding without a time limit; it ends when the receiver has answered.
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
}

TEST_F(Ncc1701, IdentityRowFromTheGeneratedByte) {
    for (int32_t fid : {FIXED_ID, 0, 7}) {
        Start(fid);
        const Bytes p = SentPackets(Call(2000), CHIP).at(0);
        // The first two address bytes sit in bytes 1 and 2, the third in byte 6. The receiver id
        // is not known yet, so bytes 3 and 4 are zero.
        EXPECT_EQ(p, on_air({0xBB, id.addr[0], id.addr[1], 0x00, 0x00, 0x01, id.addr[2], 0x55, 0x55, 0x55,
                             0x55, 0x55, 0x55, 0x55}))
            << fid;
    }
}

// Without a receiver: bind packets on 42 and 8 in turn, each followed by a
// receive window, for ever.
TEST_F(Ncc1701, UnansweredBindAlternatesChannelsWithWindows) {
    Start();
    for (int i = 0; i < 6; i++) {
        const auto t = Call(2000);
        EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{static_cast<uint8_t>(i % 2 ? 8 : 42)}}) << i;
        EXPECT_EQ(SentPackets(t, CHIP).size(), 1u);
        const auto w = Call(8333);
        EXPECT_TRUE(SentPackets(w, CHIP).empty());
        // CONFIG 0x07 is powered up in receive mode with the chip's CRC off. It must be the last
        // mode written, or the window would not listen.
        EXPECT_EQ(WritesOf(w, CHIP, 0x00).back(), Bytes{0x07});
        EXPECT_EQ(Strobes(w, CHIP), Bytes{NRF24L01_FLUSH_RX});
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

// The echoing bus answers 0xFF everywhere: a payload "arrives" but fails its
// CRC, so binding goes on.
TEST_F(Ncc1701, EchoedAnswersAreIgnored) {
    h.Reset(0, 5);
    NCC1701_Cmds(CMD_INIT);
    // The step of 2000 in each round also shows that no answer was taken: an accepted one would
    // make it 10333.
    for (int i = 0; i < 4; i++) {
        Call(2000);
        Call(8333);
    }
    EXPECT_EQ(PROTOCOL_Binding(), -1);
}

TEST_F(Ncc1701, HandshakeLearnsTheReceiverThenHopsOverThreeChannels) {
    Start();
    // Centred sticks give the bytes 30, 127, 128, 128 and flag 0 used in the packets below.
    for (auto& c : Channels) c = 0;
    Call(2000);
    Call(8333);
    Answer(answer({0, id.addr[0], id.addr[1], 0x11, 0x22}));
    EXPECT_TRUE(SentPackets(Call(10333), CHIP).empty());
    status(h, ST_IDLE);
    // Data packets now, with rx_id 2-4 still 0x20 until the second answer;
    // the index comes from bind channel 5 and starts the data list at 0.
    auto t = Call(2000);
    EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{id.row.ch[0]}});
    EXPECT_EQ(SentPackets(t, CHIP).at(0), DataPacket(30, 127, 128, 128, 0, {0x11, 0x22, 0x20, 0x20, 0x20}));
    Call(8333);
    t = Call(2000);
    EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{id.row.ch[1]}});
    Call(8333);
    // An answer naming another receiver is ignored.
    Answer(answer({0, id.addr[0], id.addr[1], 0x99, 0x22, 0, 0, 0, 0x33, 0x44, 0x55}));
    // The answer names 0x99 where 0x11 was learned, so this call sends the next data packet as
    // usual, on the third channel, and binding stays open.
    t = Call(2000);
    EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{id.row.ch[2]}});
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    Call(8333);
    Answer(answer({0, id.addr[0], id.addr[1], 0x11, 0x22, 0, 0, 0, 0x33, 0x44, 0x55}));
    // The right receiver's answer takes the place of a send call, and binding then reads 0.
    Call(10333);
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    status(h, ST_IDLE);
    // The last data packet went out on channel 2 of the row, so hopping goes on at 0; seven
    // packets cover two wraps.
    const uint8_t seq[] = {0, 1, 2, 0, 1, 2, 0};
    for (uint8_t k : seq) {
        t = Call(2000);
        EXPECT_EQ(WritesOf(t, CHIP, 0x05), std::vector<Bytes>{{id.row.ch[k]}});
        EXPECT_EQ(SentPackets(t, CHIP).at(0),
                  DataPacket(30, 127, 128, 128, 0, {0x11, 0x22, 0x33, 0x44, 0x55}));
        Call(8333);
    }
}

// Entered from bind channel 4 (an even number of bind packets), the index
// wraps as well instead of walking off the six-entry list.
TEST_F(Ncc1701, DataFromEitherBindChannelStaysOnTheDataChannels) {
    Start();
    for (int i = 0; i < 2; i++) {
        Call(2000);
        Call(8333);
    }
    Answer(answer({0, id.addr[0], id.addr[1], 0x11, 0x22}));
    Call(10333);
    status(h, ST_IDLE);
    // Nine packets make three rounds of the data channels. No second answer has come, so this is
    // the phase in which the full receiver id is still awaited.
    for (int i = 0; i < 9; i++) {
        const auto rf = WritesOf(Call(2000), CHIP, 0x05).at(0)[0];
        EXPECT_EQ(rf, id.row.ch[i % 3]) << i;
        Call(8333);
    }
}

TEST_F(Ncc1701, DataPacketSticks) {
    struct Case {
        int32_t v;
        uint8_t thr, ele, ail, flag;
    };
    // thr: ch3 0 -> 61; ele: ch2 0 -> 255; ail/rud: ch1/ch4 255 -> 0;
    // v limited to +-100 %, a + (b - a)(v + 10000) / 20000.
    // clang-format off
    const Case cases[] = {
        {-15000, 0, 0, 255, 0}, {-10000, 0, 0, 255, 0},      {0, 30, 127, 128, 0},
        {5000, 45, 191, 64, 2},  // 61*15000/20000 = 45; 255*15000/20000 = 191; 255 - 191
        {10000, 61, 255, 0, 2},  {15000, 61, 255, 0, 2},
    };
    // clang-format on
    Start();
    Bind();
    for (const auto& c : cases) {
        // Channel 5 gets the value too and drives the flag: 2 above centre, 0 at or below it.
        for (int i = 0; i < 5; i++) Channels[i] = c.v;
        const Bytes p = SentPackets(Call(2000), CHIP).at(0);
        // Aileron and rudder share one range, so c.ail stands for both. At centre 255 - 127 = 128,
        // because the halved span is cut towards zero.
        EXPECT_EQ(p, DataPacket(c.thr, c.ele, c.ail, c.ail, c.flag, {0x11, 0x22, 0x33, 0x44, 0x55})) << c.v;
        Call(8333);
    }
}

TEST_F(Ncc1701, TelemetryFromValidAnswersOnly) {
    Start();
    Bind();
    struct Case {
        Bytes air;
        int32_t rssi;
        bool updated;
    };
    const Bytes ok0 = answer({0, id.addr[0], id.addr[1], 0x11, 0x22, 0, 0});
    const Bytes ok1 = answer({0, id.addr[0], id.addr[1], 0x11, 0x22, 0, 9});
    Bytes bad_crc = ok0;
    bad_crc[12] ^= 1;
    const Bytes other_tx = answer({0, static_cast<uint8_t>(id.addr[0] + 1), id.addr[1], 0x11, 0x22, 0, 0});
    // Byte 6 of the answer decides the value: 0 gives 100 and 9 gives 0. The other two fail for
    // different reasons, one on its CRC and one on a valid CRC with another transmitter's address.
    const Case cases[] = {{ok0, 100, true}, {ok1, 0, true}, {bad_crc, -1, false}, {other_tx, -1, false}};
    for (const auto& c : cases) {
        TELEMETRY_Reset();
        // -1 is a value neither valid answer produces, so a rejected answer shows as an untouched
        // field.
        Telemetry.value[1] = -1;
        Answer(c.air);
        // Once bound, an answer is taken in the normal send call, so the step stays 2000 instead
        // of the handshake's 10333.
        Call(2000);
        status(h, ST_IDLE);
        Call(8333);
        EXPECT_EQ(Telemetry.value[1], c.rssi);
        EXPECT_EQ(TELEMETRY_IsUpdated(1) != 0, c.updated);
    }
}

TEST_F(Ncc1701, PowerFollowsTheModelOnTheNextPacket) {
    Start();
    EXPECT_TRUE(WritesOf(Call(2000), CHIP, 0x06).empty());
    Model.tx_power = static_cast<TxPower>(7);
    // A changed power waits for the next send call; the window call does not write it. After that
    // one write the register is left alone until the power changes again.
    EXPECT_TRUE(WritesOf(Call(8333), CHIP, 0x06).empty());
    EXPECT_EQ(WritesOf(Call(2000), CHIP, 0x06), std::vector<Bytes>{{0x27}});  // 250k, power bits 3
    Call(8333);
    EXPECT_TRUE(WritesOf(Call(2000), CHIP, 0x06).empty());
}

TEST(Ncc1701Decoder, TruncatedOversizedAndGarbage) {
    const Bytes ok = answer({1, 2, 3, 4, 5, 6, 0, 8, 9, 10, 11});
    Bytes buf = ok;
    // Decodes in place: the first 11 bytes become plain again.
    EXPECT_TRUE(NCC1701_DecryptAnswer(buf));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 11), (Bytes{1, 2, 3, 4, 5, 6, 0, 8, 9, 10, 11}));
    // One byte short of the 13 an answer needs: it is refused and the buffer keeps its contents.
    Bytes truncated(ok.begin(), ok.begin() + 12);
    EXPECT_FALSE(NCC1701_DecryptAnswer(truncated));
    EXPECT_EQ(truncated, Bytes(ok.begin(), ok.begin() + 12));
    Bytes oversized = ok;
    // Extra length is accepted, as the CRC is looked for right after the 11 bytes, and what lies
    // beyond is not touched.
    oversized.resize(40, 0xAB);
    EXPECT_TRUE(NCC1701_DecryptAnswer(oversized));
    EXPECT_EQ(oversized[20], 0xAB);
    Bytes garbage(13, 0xFF);
    EXPECT_FALSE(NCC1701_DecryptAnswer(garbage));
    TELEMETRY_Reset();
    // Three bytes do not reach byte 6, which holds the value, so nothing may be marked as updated.
    NCC1701_UpdateTelemetry(Bytes{1, 2, 3});
    EXPECT_FALSE(TELEMETRY_IsUpdated(1));
}
}  // namespace
