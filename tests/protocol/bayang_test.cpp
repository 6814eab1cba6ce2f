// The Bayang protocol from the frames it hands the nRF24L01: identifier and
// hop channels, the bind phase, stick and switch bytes, the five formats, the
// analog auxiliary channels, telemetry answers and the call timing.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/bayang_telemetry.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"
#include "tests/protocol/xn297_frames.h"

namespace {
// Runs the Bayang driver call by call and checks the frames it sends after undoing the XN297
// coding. Start loads Model and its options and sends CMD_INIT; Bind then walks through the twelve
// calls of the bind phase, and NextData decodes the next data frame. Expected identifiers,
// addresses and channels come from expected_ident, computed apart from the driver. A second
// fixture feeds byte strings straight to BAYANG_ParseTelemetry, with no radio calls, and looks at
// the Telemetry values. Tests that change Channels do so before asking for the packet that should
// carry them.
constexpr int CHIP = SPICHIP_NRF24L01;
// Indexes into Model.protocol_opts; the next line holds the values that the format option takes.
constexpr int OPT_TELEMETRY = 0, OPT_FORMAT = 1, OPT_AUX = 2;
constexpr int REGULAR = 0, X16_AH = 1, IRDRONE = 2, DHD_D4 = 3, H8S_3D = 4;
constexpr int32_t FIXED_ID = 0x1A2B3C4D;

// txid has three bytes, addr five and chans four. The bind packet carries all of them, and data
// frames then use addr and hop through chans.
struct Ident {
    Bytes txid, addr, chans;
};
// The identifier as the receivers derive it: the generator seeded with
// 0xB2C54A2F, the fixed id fed lowest byte first, four rounds; txid from
// bits 8-31, address byte 0 from bits 0-7; four rounds, address 1-4; four
// rounds, hop channels.
Ident expected_ident(int32_t fixed_id, int format) {
    // One state runs through the whole derivation, so the order of the byte reads and of the extra
    // rounds below matters.
    uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    Ident r;
    r.txid = {static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 24)};
    r.addr = {static_cast<uint8_t>(s)};
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    for (int i = 0; i < 4; i++) r.addr.push_back(static_cast<uint8_t>(s >> (8 * i)));
    for (int i = 0; i < 4; i++) rand32_r(&s, 0);
    // c1 lies in 0x10 .. 0x2F, so the other two fall in 0x30 .. 0x4F and 0x50 .. 0x6F and the
    // three cannot coincide. Low bits of 0x1F, for example, give 0x2F, 0x4F and 0x6F.
    const uint8_t c1 = static_cast<uint8_t>((s & 0x1F) + 0x10);
    // For DHD_D4 the first channel is 1, 3, 5 or 7; a txid[2] of 0x1E gives 7. The other formats
    // use 0.
    r.chans = {static_cast<uint8_t>(format == DHD_D4 ? ((r.txid[2] & 6) | 1) : 0), c1,
               static_cast<uint8_t>(c1 + 0x20), static_cast<uint8_t>(c1 + 0x40)};
    return r;
}

// Byte sum modulo 256 over the first 14 bytes. It needs at least 14, and gives the same result
// before and after the checksum is appended as the fifteenth.
uint8_t sum14(const Bytes& p) {
    uint8_t s = 0;
    for (int i = 0; i < 14; i++) s = static_cast<uint8_t>(s + p[i]);
    return s;
}

// Payload of a 15-byte frame, with or without the XN297 CRC.
Bytes payload_of(const Bytes& frame) {
    // The frame length tells the two kinds apart: 5 address and 15 payload bytes make 20, and the
    // CRC makes it 22.
    const bool crc = frame.size() == 5 + 15 + 2;
    const Xn297Frame f = DecodeXn297(frame, 5, 15, true, crc);
    EXPECT_TRUE(f.ok) << frame.size();
    if (crc) {
        EXPECT_TRUE(f.crc_ok);
    }
    // A frame that fails to decode has already been reported, and the fifteen zeros let the caller
    // go on indexing the result.
    return f.ok ? f.payload : Bytes(15, 0);
}

class Bayang : public ::testing::Test {
protected:
    ProtocolHarness h;

    // Model is filled after the reset and before CMD_INIT, which is when the driver starts from
    // it. The set-up writes stay in the log; tests that compare later writes drop them with Take.
    void Start(int format = REGULAR, bool telemetry = false, bool aux = false, int32_t fixed_id = FIXED_ID,
               int channels = 14) {
        h.Reset(0, channels);
        Model.protocol = PROTOCOL_BAYANG;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[OPT_TELEMETRY] = telemetry;
        Model.protocol_opts[OPT_FORMAT] = static_cast<int16_t>(format);
        Model.protocol_opts[OPT_AUX] = aux;
        for (auto& c : Channels) c = 0;
        Bayang_Cmds(CMD_INIT);
    }
    // Runs the silent call and the ten binding calls, answering the bind
    // packets and the transactions of the last call.
    std::vector<Bytes> Bind(Transactions* last = nullptr) {
        std::vector<Bytes> packets;
        for (int i = 0; i < 11; i++) {
            uint32_t delay = 0;
            const auto t = h.RunCallback(&delay);
            // The delay is checked on each of the eleven calls, so a bind phase with a different
            // rhythm fails here with its index.
            EXPECT_EQ(delay, 450u) << i;
            for (const auto& p : SentPackets(t, CHIP)) packets.push_back(p);
        }
        // The twelfth call sends nothing but sets up the data phase. Its transactions go to last,
        // so a test can look for the new address.
        const auto t = h.RunCallback();
        EXPECT_TRUE(SentPackets(t, CHIP).empty());
        if (last) *last = t;
        return packets;
    }
    Bytes NextData() { return payload_of(h.NextPacket(CHIP, nullptr, 6)); }
};

TEST_F(Bayang, StartsWithTheChipSetUpAndAFirstCallAfter500) {
    Start();
    const auto log = h.Take();
    const auto w = RegisterWrites(log, CHIP);
    // EN_AA, EN_RXADDR, RX_PW_P0, SETUP_RETR, then DYNPD and FEATURE between
    // the two activations.
    auto has = [&](uint8_t reg, Bytes v) {
        // Looks for the pair anywhere in the list, so the order of the writes is not checked.
        return std::find(w.begin(), w.end(), RegWrite{reg, v}) != w.end();
    };
    EXPECT_TRUE(has(0x01, {0x00}));
    EXPECT_TRUE(has(0x02, {0x01}));
    EXPECT_TRUE(has(0x11, {15}));
    EXPECT_TRUE(has(0x04, {0x00}));
    EXPECT_TRUE(has(0x1C, {0x00}));
    // Bit 0 of FEATURE allows payloads to be sent without asking for an acknowledgement.
    EXPECT_TRUE(has(0x1D, {0x01}));
    EXPECT_TRUE(has(0x10, {0x55, 0x0F, 0x71, 0x0C, 0x00}));  // the XN297 preamble as address
    // The first call comes after 500, while the later ones follow at 450.
    EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
    EXPECT_EQ(PROTOCOL_Binding(), 4);
    EXPECT_EQ(Bayang_Cmds(CMD_CURRENT_ID), FIXED_ID);
}

TEST_F(Bayang, BindsWithThreePacketsThenSetsTheDataAddress) {
    // A fixed id of 0 must give an identifier by the same derivation, with no special case.
    for (int32_t id : {FIXED_ID, 0}) {
        Start(REGULAR, false, false, id);
        h.Take();
        const Ident ident = expected_ident(id, REGULAR);
        Transactions last;
        const auto packets = Bind(&last);
        ASSERT_EQ(packets.size(), 3u);
        Bytes bind = {0xA4};
        // The type byte, five address bytes, four channels, three txid bytes and 0x0A make the 14
        // bytes that sum14 covers.
        bind.insert(bind.end(), ident.addr.begin(), ident.addr.end());
        bind.insert(bind.end(), ident.chans.begin(), ident.chans.end());
        bind.insert(bind.end(), {ident.txid[0], ident.txid[1], ident.txid[2], 0x0A});
        bind.push_back(sum14(bind));
        for (const auto& p : packets) EXPECT_EQ(payload_of(p), bind);
        // The first bind packet goes before the XN297 CRC is switched on.
        EXPECT_EQ(packets[0].size(), 20u);
        EXPECT_EQ(packets[1].size(), 22u);
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        // The data address: receive address whitened, last byte first.
        const auto rx = WritesOf(last, CHIP, 0x0A);
        ASSERT_EQ(rx.size(), 1u);
        // The address is read back from the first data frame, so it is checked as it goes on air
        // after whitening and byte reversal are undone.
        const Xn297Frame f = DecodeXn297(h.NextPacket(CHIP), 5, 15, true, true);
        EXPECT_EQ(f.addr, ident.addr);
    }
}

TEST_F(Bayang, BindAndDataChannels) {
    Start();
    const Ident ident = expected_ident(FIXED_ID, REGULAR);
    h.Take();
    Transactions log;
    for (int i = 0; i < 11; i++) {
        const auto t = h.RunCallback();
        log.insert(log.end(), t.begin(), t.end());
    }
    // In this format the bind channel is 0, so any other value in the eleven calls would mean
    // hopping before the bind is over.
    for (const auto& ch : WritesOf(log, CHIP, 0x05)) EXPECT_EQ(ch, Bytes{0});
    // Steps over the twelfth call, so that the log below starts with the data phase.
    h.RunCallback();
    Transactions data;
    h.RunPackets(8, CHIP, &data, 4);
    Bytes seen;
    for (const auto& ch : WritesOf(data, CHIP, 0x05)) seen.push_back(ch[0]);
    Bytes want;
    // Eight packets are two full rounds of the four channels, starting at chans[0], with one
    // channel write per packet.
    for (int i = 0; i < 8; i++) want.push_back(ident.chans[i % 4]);
    EXPECT_EQ(seen, want);
}

// Sticks at -150, -100, 0, +50, +100, +150 %: aileron and rudder run
// 1023 -> 0, elevator and throttle 0 -> 1023, v limited to +-100 %.
// 1023 + 15000 * -1023 / 20000 = 256; 15000 * 1023 / 20000 = 767.
// h(x) = ((x >> 2) & 0xFC) + (x >> 8); throttle high byte (x >> 8) + 0x7C.
TEST_F(Bayang, StickBytes) {
    // ah and al serve both aileron and rudder, because the two run in the same direction. High and
    // low bytes are listed apart since throttle forms its high byte differently.
    struct Case {
        int32_t v;
        uint8_t ah, al, eh, el, th, tl;
    };
    // clang-format off
    const Case cases[] = {
        {-15000, 0xFF, 0xFF, 0x00, 0x00, 0x7C, 0x00},  // A = 1023, E = T = 0
        {-10000, 0xFF, 0xFF, 0x00, 0x00, 0x7C, 0x00},
        {0, 0x82, 0x00, 0x7D, 0xFF, 0x7D, 0xFF},       // A = 512, E = T = 511
        {5000, 0x41, 0x00, 0xBE, 0xFF, 0x7E, 0xFF},    // A = 256, E = T = 767
        {10000, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF},   // A = 0, E = T = 1023
        {15000, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF},
    };
    // clang-format on
    Start();
    Bind();
    const Ident ident = expected_ident(FIXED_ID, REGULAR);
    // At v = 0 the division drops a half: 10000 * 1023 / 20000 = 511, so elevator is 511 but
    // aileron is 1023 - 511 = 512. From 512 the high byte is (128 & 0xFC) + 2 = 0x82, from 511 it
    // is (127 & 0xFC) + 1 = 0x7D.
    for (const auto& c : cases) {
        for (int i = 0; i < 4; i++) Channels[i] = c.v;
        const Bytes p = NextData();
        // The two flag bytes are 0 because the switch channels rest at 0, which counts as off.
        // Aileron sits in bytes 4 and 5, elevator in 6 and 7, throttle in 8 and 9, rudder in 10
        // and 11.
        Bytes want = {0xA5, 0xFA, 0x00, 0x00, c.ah, c.al,          c.eh,
                      c.el, c.th, c.tl, c.ah, c.al, ident.txid[2], 0x0A};
        want.push_back(sum14(want));
        EXPECT_EQ(p, want) << c.v;
    }
    // Each stick from its own channel: aileron 1, elevator 2, throttle 3, rudder 4.
    for (int i = 0; i < 4; i++) Channels[i] = 0;
    // Aileron and rudder share their encoding, so equal values could hide a swap. Moving one while
    // the other rests at 0x82 shows which byte follows which channel.
    Channels[0] = 10000;
    Bytes p = NextData();
    EXPECT_EQ(p[4], 0x00);
    EXPECT_EQ(p[10], 0x82);
    Channels[0] = 0;
    Channels[3] = -10000;
    p = NextData();
    EXPECT_EQ(p[10], 0xFF);
    EXPECT_EQ(p[4], 0x82);
}

TEST_F(Bayang, SwitchFlags) {
    struct Case {
        int ch;  // 1-based
        uint8_t b2, b3;
    };
    // The channels use distinct bits, and the order is not regular: channel 7 sets 0x20 but
    // channel 8 sets 0x10.
    const Case cases[] = {{5, 0, 0x80}, {6, 0x08, 0},  {7, 0x20, 0},  {8, 0x10, 0},
                          {9, 0x02, 0}, {10, 0x01, 0}, {11, 0, 0x20}, {12, 0, 0x04}};
    Start();
    Bind();
    for (const auto& c : cases) {
        for (int i = 4; i < 16; i++) Channels[i] = -10000;
        // 1 is the smallest value above centre, so the test fixes the switching point as well as
        // the bit.
        Channels[c.ch - 1] = 1;
        const Bytes p = NextData();
        EXPECT_EQ(p[2], c.b2) << c.ch;
        EXPECT_EQ(p[3], c.b3) << c.ch;
        // The flags are part of the checksum, which has to follow them.
        EXPECT_EQ(p[14], sum14(p));
    }
}

TEST_F(Bayang, ChannelCountAboveTheMaximumCarriesFourteen) {
    Start(REGULAR, false, true, FIXED_ID, 255);
    Bind();
    for (auto& c : Channels) c = 10000;
    const Bytes all = NextData();
    // With all switches on, byte 2 is 0x08 + 0x20 + 0x10 + 0x02 + 0x01 = 0x3B and byte 3 is 0x80 +
    // 0x20 + 0x04 = 0xA4.
    EXPECT_EQ(all[2], 0x3B);
    EXPECT_EQ(all[3], 0xA4);
    EXPECT_EQ(all[13], 255);  // channel 14 still carried
    // With four channels the switches and auxiliary channels read as centred.
    Start(REGULAR, false, true, FIXED_ID, 4);
    Bind();
    for (auto& c : Channels) c = 10000;
    const Bytes four = NextData();
    EXPECT_EQ(four[2], 0x00);
    EXPECT_EQ(four[3], 0x00);
    // Channel 13 holds 10000 in Channels but lies beyond the four in use, so it is sent as 0,
    // which scales to 127.
    EXPECT_EQ(four[1], 127);
}

TEST_F(Bayang, Formats) {
    // b10 and b11 apply to the bind packet alone, since data frames carry the rudder there. t12
    // and t13 are expected in both kinds of packet.
    struct Case {
        int format;
        uint8_t bind_chan, data0;
        int b10, b11;  // -1: txid bytes
        int t12, t13;  // -1: txid[2]
    };
    const Case cases[] = {
        {REGULAR, 0, 0xA5, -1, -1, -1, 0x0A},        {X16_AH, 10, 0xA6, 0x00, 0x00, 0x00, 0x00},
        {IRDRONE, 10, 0xA6, 0x30, 0x01, 0xE0, 0x2E}, {DHD_D4, 0, 0xA5, 0xC8, 0x99, 0x37, 0xED},
        {H8S_3D, 0, 0xA5, -1, -1, -1, 0x34},
    };
    for (const auto& c : cases) {
        // Chosen after a format that binds on channel 10: the bind channel
        // is the format's own.
        Start(X16_AH);
        Start(c.format);
        h.Take();
        // The format is passed on because the first hop channel depends on it.
        const Ident ident = expected_ident(FIXED_ID, c.format);
        Transactions log;
        // Three calls reach the first bind packet; the nine further down complete the twelve that
        // Bind would have run.
        for (int i = 0; i < 3; i++) {
            const auto t = h.RunCallback();
            log.insert(log.end(), t.begin(), t.end());
        }
        EXPECT_EQ(WritesOf(log, CHIP, 0x05), std::vector<Bytes>{Bytes{c.bind_chan}}) << c.format;
        const auto packets = SentPackets(log, CHIP);
        ASSERT_EQ(packets.size(), 1u);
        const Bytes b = payload_of(packets[0]);
        // Byte 6 is the first channel entry, after the type byte and five address bytes. It is the
        // hop channel, which can differ from the channel the bind itself uses.
        EXPECT_EQ(b[6], ident.chans[0]) << c.format;
        EXPECT_EQ(b[10], c.b10 < 0 ? ident.txid[0] : c.b10) << c.format;
        EXPECT_EQ(b[11], c.b11 < 0 ? ident.txid[1] : c.b11) << c.format;
        EXPECT_EQ(b[12], c.t12 < 0 ? ident.txid[2] : c.t12) << c.format;
        EXPECT_EQ(b[13], c.t13) << c.format;
        for (int i = 0; i < 9; i++) h.RunCallback();
        const Bytes d = NextData();
        EXPECT_EQ(d[0], c.data0) << c.format;
        EXPECT_EQ(d[12], c.t12 < 0 ? ident.txid[2] : c.t12) << c.format;
        EXPECT_EQ(d[13], c.t13) << c.format;
    }
    // "DHD D4" derives its first hop channel from the identifier.
    EXPECT_EQ(expected_ident(FIXED_ID, DHD_D4).chans[0] & 1, 1);
}

TEST_F(Bayang, AnalogAuxAndTelemetryMarkTheBindPacket) {
    struct Case {
        bool telemetry, aux;
        uint8_t type;
    };
    // All four combinations are listed because the type byte is not a sum of two flags: telemetry
    // alone gives 0xA3, but both options together give 0xA1.
    for (const Case c : {Case{true, true, 0xA1}, Case{true, false, 0xA3}, Case{false, true, 0xA2},
                         Case{false, false, 0xA4}}) {
        Start(REGULAR, c.telemetry, c.aux);
        const auto p = h.NextPacket(CHIP, nullptr, 4);
        EXPECT_EQ(payload_of(p)[0], c.type);
    }
}

// Channels 13 and 14 as 0..255: 0 + (v + 10000) * 255 / 20000.
TEST_F(Bayang, AnalogAuxChannels) {
    Start(REGULAR, false, true);
    Bind();
    Channels[12] = 5000;    // 15000 * 255 / 20000 = 191
    Channels[13] = -15000;  // limited: 0
    Bytes p = NextData();
    EXPECT_EQ(p[1], 191);
    EXPECT_EQ(p[13], 0);
    Channels[12] = 0;  // 127
    Channels[13] = 10000;
    p = NextData();
    EXPECT_EQ(p[1], 127);
    EXPECT_EQ(p[13], 255);
}

TEST_F(Bayang, WithoutTelemetryAPacketEverySecondCallAndNoReceive) {
    Start();
    Bind();
    h.Take();
    std::vector<int> at;
    for (int i = 0; i < 20; i++) {
        uint32_t delay = 0;
        const auto t = h.RunCallback(&delay);
        EXPECT_EQ(delay, 450u);
        if (!SentPackets(t, CHIP).empty()) at.push_back(i);
        // CONFIG 0x03 would power the chip up as a receiver. Together with the check for payload
        // reads, this shows that the listening half of the cycle is left out entirely.
        for (const auto& w : RegisterWrites(t, CHIP)) EXPECT_FALSE(w.reg == 0x00 && w.data == Bytes{0x03});
        for (const auto& tr : t) EXPECT_NE(tr.out[0], NRF24L01_R_RX_PAYLOAD);
    }
    // The step counter goes on from binding (left at 2): the first data
    // packet is the third call, then every second one.
    EXPECT_EQ(at, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(Bayang_Cmds(CMD_TELEMETRY_STATE), 0);
}

TEST_F(Bayang, TelemetryAnswersLandInTheDsmValues) {
    Start(REGULAR, true);
    // Both voltages start at the placeholder 888, so the values checked after the answer must have
    // come from it.
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 888);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 888);
    EXPECT_EQ(Bayang_Cmds(CMD_TELEMETRY_STATE), 1);
    EXPECT_EQ(Bayang_Cmds(CMD_TELEMETRY_TYPE), TELEM_DSM);
    Bind();
    // After each packet the chip listens (CONFIG 0x03) until the next one,
    // five calls later.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x00);
    Transactions log;
    h.NextPacket(CHIP, &log, 6);
    const auto w = RegisterWrites(log, CHIP);
    ASSERT_FALSE(w.empty());
    // The last register write before the log ends has to be the switch to receive, or the chip
    // would not hear the answer.
    EXPECT_EQ(w.back(), (RegWrite{0x00, {0x03}}));
    int calls_without_packet = 0;
    for (;;) {
        const auto t = h.RunCallback();
        // The loop ends on a packet, so the answer queued below is picked up by the call right
        // after a transmission.
        if (!SentPackets(t, CHIP).empty()) break;
        calls_without_packet++;
    }
    EXPECT_EQ(calls_without_packet, 4);

    // An answer: RxV 0x234, Bat 0x356, holds 9 (x2), FadesL, counter kind 1.
    Bytes answer = {0x85, 0, 0, 0x0A, 0x34, 0x03, 0x56, 9, 0x41, 0x23, 0, 0, 0, 0};
    answer.push_back(sum14(answer));
    // 0x40 is the received-data flag in STATUS.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x40);
    h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, EncodeXn297Answer(answer, 5, true));
    const auto t = h.RunCallback();
    EXPECT_EQ(h.Pending(CHIP, NRF24L01_R_RX_PAYLOAD), 0u);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 0x234);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 0x356);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_HOLDS], 18);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESL], 100);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESB], 0x0123);
    EXPECT_TRUE(Telemetry.updated[0] & (1u << TELEM_DSM_FLOG_VOLT1));
    // The answer is acknowledged and the receive FIFO emptied.
    EXPECT_FALSE(WritesOf(t, CHIP, 0x07).empty());
    // The interrupt flags in STATUS are cleared by writing ones, so 0xFF clears them all.
    EXPECT_EQ(WritesOf(t, CHIP, 0x07).back(), Bytes{0xFF});
    EXPECT_NE(std::find(Strobes(t, CHIP).begin(), Strobes(t, CHIP).end(), NRF24L01_FLUSH_RX),
              Strobes(t, CHIP).end());
}

TEST_F(Bayang, LossIsCountedOverAThousandCalls) {
    Start(REGULAR, true);
    Bind();
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x00);
    // Cleared after the bind, so a bit found set at the end can only come from the calls below.
    Telemetry.updated[0] = 0;
    h.RunCallbacks(1000);
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 0);
    h.RunCallbacks(1);  // the window closes: no answers, none before
    EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FRAMELOSS], 0);
    // A loss of 0 looks the same as a value nobody wrote. The clear bit shows that a window
    // without answers, following none before it, reports nothing.
    EXPECT_FALSE(Telemetry.updated[0] & (1u << TELEM_DSM_FLOG_FRAMELOSS));
}

TEST_F(Bayang, PowerChangeIsAppliedAfterThePacket) {
    Start();
    Bind();
    Model.tx_power = static_cast<TxPower>(3);
    Transactions log;
    h.NextPacket(CHIP, &log, 4);
    const auto w = WritesOf(log, CHIP, 0x06);
    ASSERT_EQ(w.size(), 1u);
    // 0x06 masks the output power bits of RF_SETUP. The single write found above means that the
    // change is applied once.
    EXPECT_EQ(w[0][0] & 0x06, 0x02);
}

// ---- the answer decoder ------------------------------------------------------

class BayangAnswer : public ::testing::Test {
protected:
    void SetUp() override {
        TELEMETRY_Reset();
        TELEMETRY_SetType(TELEM_DSM);
    }
    // Voltage, holds and counter fields are at their largest when b9 is 0xFF, so a wrong mask or
    // shift shows. The checksum is added last, over the finished bytes.
    static Bytes Valid(uint8_t b8, uint8_t b9) {
        Bytes a = {0x85, 0, 0, 0x07, 0xFF, 0x07, 0xFF, 0xFF, b8, b9, 1, 2, 3, 4};
        a.push_back(sum14(a));
        return a;
    }
};

TEST_F(BayangAnswer, ValidAnswersFillTheValues) {
    struct Case {
        uint8_t b8;
        int id;
    };
    // The top two bits of b8 choose the target and the other fourteen bits are the value: 0x7F
    // with 0xFF is kind 1 and 0x3FFF. Kind 3 lands in value 0.
    for (const Case c : {Case{0x3F, TELEM_DSM_FLOG_FADESA}, Case{0x7F, TELEM_DSM_FLOG_FADESB},
                         Case{0xBF, TELEM_DSM_FLOG_FADESR}, Case{0xFF, 0}}) {
        TELEMETRY_Reset();
        EXPECT_TRUE(BAYANG_ParseTelemetry(Valid(c.b8, 0xFF)));
        EXPECT_EQ(Telemetry.value[c.id], 0x3FFF) << int(c.b8);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT1], 0x7FF);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_VOLT2], 0x7FF);
        // The holds byte is doubled, and 255 * 2 = 510 does not fit in a byte.
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_HOLDS], 510);
        EXPECT_EQ(Telemetry.value[TELEM_DSM_FLOG_FADESL], 0);
    }
}

TEST_F(BayangAnswer, TruncatedOversizedAndGarbageChangeNothing) {
    const Bytes good = Valid(0x00, 0x05);
    Bytes wrong_type = good;
    wrong_type[0] = 0x84;
    // The checksum is made right again, so only the type byte can cause the refusal. wrong_sum is
    // the reverse case, with a single bit flipped in the checksum.
    wrong_type[14] = sum14(wrong_type);
    Bytes wrong_sum = good;
    wrong_sum[14] ^= 1;
    // The first fifteen bytes are a valid answer, so this one has to be refused for its length.
    Bytes longer = good;
    longer.push_back(0);
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 14), longer, wrong_type, wrong_sum, Bytes{}, Bytes(15, 0xFF)};
    for (const auto& c : cases) {
        // Starts each case from zeros, so a field written before the refusal would show up in the
        // checks below.
        TELEMETRY_Reset();
        EXPECT_FALSE(BAYANG_ParseTelemetry(c));
        for (int i = 0; i < TELEM_VALUES; i++) EXPECT_EQ(Telemetry.value[i], 0);
        EXPECT_EQ(Telemetry.updated[0], 0u);
    }
}
}  // namespace
