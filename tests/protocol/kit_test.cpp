// The shared protocol kit: checksums, CRCs, bit packing, the arming toggle,
// hop counters, identifier helpers, channel scaling and the handler
// descriptor. Expected values are worked out by hand or are the published
// check values of the CRCs.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/rand.h"
#include "hal/clock.h"
#include "protocol/bitpack.h"
#include "protocol/channel_scale.h"
#include "protocol/checksum.h"
#include "protocol/crc_reflected.h"
#include "protocol/proto_desc.h"
#include "protocol/txid.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {

constexpr uint8_t CHECK[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(KitChecksum, Sums) {
    const uint8_t d[] = {0x01, 0x02, 0xFF};  // sum 0x102 -> 0x02
    EXPECT_EQ(PROTO_Sum8(d), 0x02);
    EXPECT_EQ(PROTO_Sum8(d, 0x10), 0x12);
    EXPECT_EQ(PROTO_InvSum8(d), 0xFD);
    EXPECT_EQ(PROTO_NegSum8(d), 0xFE);  // 0x02 + 0xFE = 0x100
    EXPECT_EQ(PROTO_Xor8(d), 0xFC);     // 01 ^ 02 ^ FF
    EXPECT_EQ(PROTO_Xor8(d, 0x6D), 0x91);
    EXPECT_EQ(PROTO_Sum8(std::span<const uint8_t>{}), 0);
}

TEST(KitChecksum, Crc16CheckValues) {
    // CRC-16/XMODEM (init 0) and CRC-16/CCITT-FALSE (init 0xFFFF) of "123456789".
    EXPECT_EQ(PROTO_Crc16(CRC16_PLAIN, CHECK), 0x31C3);
    EXPECT_EQ(PROTO_Crc16(CRC16_HS6200, CHECK), 0x29B1);
    // A final XOR is applied last.
    EXPECT_EQ(PROTO_Crc16(CRC16_NCC_TX, CHECK), 0x31C3 ^ 0x60DE);
    // Whole-byte crc16_update agrees with the run.
    uint16_t c = 0xB5D2;
    for (uint8_t b : CHECK) c = crc16_update(c, b, 8);
    EXPECT_EQ(PROTO_Crc16Run(0xB5D2, CHECK), c);
    EXPECT_EQ(crc16_x25(CHECK, sizeof CHECK), 0x906E);
}

TEST(KitChecksum, Crc8Poly01) {
    // c ^= byte, then 8 x (c << 1) ^ 0x01 when bit 7 was set. From 0xA5 over
    // no bytes nothing changes; over 01..06 the result is 0xA2.
    EXPECT_EQ(crc8_poly01(0xA5, nullptr, 0), 0xA5);
    const uint8_t d[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(crc8_poly01(0xA5, d, sizeof d), 0xA2);
}

TEST(KitChecksum, BlueflyPair) {
    const uint8_t d[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto c = PROTO_BlueflyCheck(d);
    EXPECT_EQ(c.a, 0xB4);
    EXPECT_EQ(c.b, 0x58);
    // Nothing checked leaves both at their start.
    const auto e = PROTO_BlueflyCheck(std::span<const uint8_t>{});
    EXPECT_EQ(e.a, 0xFF);
    EXPECT_EQ(e.b, 0xFF);
}

TEST(KitPack, TenBitsAsLowBytesAndPairs) {
    const std::array<uint16_t, 8> v = {0x3FF, 0x000, 0x155, 0x2AA, 0x100, 0x200, 0x300, 0x0FF};
    std::array<uint8_t, 10> out{};
    PROTO_Pack10x8(v, out);
    const std::array<uint8_t, 10> expected = {
        0xFF,
        0x00,
        0x55,
        0xAA,
        0x00,
        0x00,
        0x00,
        0xFF,
        // bits 8-9: 3, 0, 1, 2 -> pairs 0-1, 2-3, 4-5, 6-7 = 0b10'01'00'11
        0x93,
        // 1, 2, 3, 0 -> 0b00'11'10'01
        0x39,
    };
    EXPECT_EQ(out, expected);
}

TEST(KitPack, TenBitsMsbFirst) {
    const std::array<uint16_t, 4> v = {0x3FF, 0x001, 0x200, 0x155};
    std::array<uint8_t, 5> out{};
    PROTO_Pack10x4Msb(v, out);
    // 1111111111 0000000001 1000000000 0101010101
    const std::array<uint8_t, 5> expected = {0xFF, 0xC0, 0x18, 0x01, 0x55};
    EXPECT_EQ(out, expected);
    std::array<uint16_t, 4> back{};
    PROTO_Unpack10x4Msb(out, back);
    EXPECT_EQ(back, v);
    // Values are taken to 10 bits.
    PROTO_Pack10x4Msb(std::array<uint16_t, 4>{0xFFFF, 0, 0, 0}, out);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xC0);
}

TEST(KitPack, ArmingTogglesOnEdges) {
    ProtoArming a{.arm_bit = 0x40, .disarm_bit = 0x20, .flags = 0, .previous = false, .armed = false};
    a.Reset(0x20);
    const struct {
        int32_t value;
        bool edge;
        bool armed;
        uint8_t flags;
    } steps[] = {
        {-10000, false, false, 0x20}, {0, false, false, 0x20},     // 0 is not on
        {1, true, true, 0x60},        {10000, false, true, 0x60},  // arm flips 0x40
        {-1, true, false, 0x40},      {5000, true, true, 0x00},    // disarm flips 0x20
    };
    for (const auto& s : steps) {
        EXPECT_EQ(a.Update(s.value), s.edge) << s.value;
        EXPECT_EQ(a.armed, s.armed) << s.value;
        EXPECT_EQ(a.flags, s.flags) << s.value;
    }
}

TEST(KitPack, HopCounter) {
    ProtoHopCounter h;
    int wraps = 0;
    std::vector<uint16_t> idx;
    for (int i = 0; i < 8; i++) {
        idx.push_back(h.Index(2));
        wraps += h.Advance(3, 2);
    }
    EXPECT_EQ(idx, (std::vector<uint16_t>{0, 0, 1, 1, 2, 2, 0, 0}));
    EXPECT_EQ(wraps, 1);
    EXPECT_FALSE(h.Advance(0, 2));  // no channels: stays
}

class KitIdent : public ::testing::Test {
protected:
    ProtocolHarness h;
};

TEST_F(KitIdent, LcgAndByteOrders) {
    EXPECT_EQ(PROTO_Lcg(0), 0x3C6EF35Fu);
    EXPECT_EQ(PROTO_Lcg(1), 0x3C88596Cu);           // 0x0019660D + 0x3C6EF35F
    EXPECT_EQ(PROTO_Lcg(0xFFFFFFFF), 0x3C558D52u);  // -0x0019660D + 0x3C6EF35F, wrapped
    std::array<uint8_t, 3> msb{}, lsb{};
    PROTO_IdBytesMsbFirst(0x12345678, msb);
    PROTO_IdBytesLsbFirst(0x12345678, lsb);
    EXPECT_EQ(msb, (std::array<uint8_t, 3>{0x34, 0x56, 0x78}));
    EXPECT_EQ(lsb, (std::array<uint8_t, 3>{0x78, 0x56, 0x34}));
}

TEST_F(KitIdent, DrawnBytesFollowTheGenerator) {
    uint32_t s = 0x7649ECA9, t = s;
    std::array<uint8_t, 4> out{};
    PROTO_IdBytesDrawn(&s, out);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[i], static_cast<uint8_t>(t)) << i;
        rand32_r(&t, static_cast<uint8_t>(i));
    }
    EXPECT_EQ(s, t);
}

TEST_F(KitIdent, FixedIdRowAndModelCrc) {
    Model.fixed_id = 1234567;
    EXPECT_EQ(PROTO_FixedIdRow(3), 1234567u % 3);
    EXPECT_EQ(PROTO_FixedIdRow(0), 0u);
    Model.fixed_id = -1;  // read as unsigned
    EXPECT_EQ(PROTO_FixedIdRow(10), 0xFFFFFFFFu % 10);

    Model.fixed_id = 0;
    std::strcpy(Model.name, "Quad");
    const uint32_t a = PROTO_ModelCrc();
    EXPECT_EQ(a, ExpectedModelCrc());
    // Bytes after the name's end do not count; the name does.
    Model.name[10] = 'x';
    EXPECT_EQ(PROTO_ModelCrc(), a);
    Model.name[0] = 'q';
    EXPECT_NE(PROTO_ModelCrc(), a);
    Model.fixed_id = 0x01020304;
    Model.protocol = 7;
    EXPECT_EQ(PROTO_ModelCrc(), ExpectedModelCrc());

    // The fixed ID's own bytes, lowest first; the model's CRC without one.
    const uint8_t id_bytes[4] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(PROTO_FixedIdCrc(), Crc(id_bytes, 4));
    Model.fixed_id = 0;
    EXPECT_EQ(PROTO_FixedIdCrc(), ExpectedModelCrc());
}

TEST(KitScale, ClampedMapSignMagnitudeStickByte) {
    const struct {
        int32_t v;
        int32_t map;    // 0..1000 with the value first limited
        uint8_t sm;     // |v * 127 / 10000|, bit 7 for negative
        uint8_t stick;  // (v * 255 / 10000 + 256) / 2
    } cases[] = {
        {-15000, 0, 0xFF, 0x00}, {-10000, 0, 0xFF, 0x00},   {-5000, 250, 0xBF, 0x40},  {0, 500, 0x00, 0x80},
        {5000, 750, 0x3F, 0xBF}, {10000, 1000, 0x7F, 0xFF}, {15000, 1000, 0x7F, 0xFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PROTO_MapChannelClamped(c.v, 0, 1000), c.map) << c.v;
        EXPECT_EQ(PROTO_SignMagnitude(c.v), c.sm) << c.v;
        EXPECT_EQ(PROTO_StickByte(c.v), c.stick) << c.v;
    }
    // The unclamped map goes beyond its ends.
    EXPECT_EQ(PROTO_MapChannel(15000, 0, 1000), 1250);
}

// ---- the handler descriptor ---------------------------------------------------

int starts, start_binds, halts;
void fake_start(bool bind) {
    starts++;
    start_binds += bind;
}
void fake_halt() { halts++; }
uint32_t fake_id() { return 0xABCD; }
const char* const opts[] = {"Mode", "A", "B", nullptr, nullptr};

class KitDesc : public ::testing::Test {
protected:
    ProtocolHarness h;
    void SetUp() override { starts = start_binds = halts = 0; }
};

TEST_F(KitDesc, AnswersTheCommonCommands) {
    constexpr ProtoDesc d = {
        .max_channels = 9,
        .default_channels = 6,
        .options = opts,
        .autobind = ProtoRule::NoFixedId,
        .init_binds = ProtoRule::OptionIs,
        .init_bind_option = {0, 1},
        .telemetry = ProtoRule::OptionIsNot,
        .telemetry_option = {0, 1},
        .telemetry_kind = 2,
        .id = ProtoIdKind::Fixed,
        .chip = ProtoChip::Nrf24l01,
        .start = fake_start,
    };
    Model.fixed_id = 77;
    EXPECT_EQ(PROTO_Command(d, CMD_NUM_CHANNELS), 9);
    EXPECT_EQ(PROTO_Command(d, CMD_DEFAULT_NUM_CHANNELS), 6);
    EXPECT_EQ(PROTO_OptionsFrom(PROTO_Command(d, CMD_GET_OPTIONS)), opts);
    EXPECT_EQ(PROTO_Command(d, CMD_CURRENT_ID), 77);
    EXPECT_EQ(PROTO_Command(d, CMD_AUTOBIND_ENABLED), 0);
    Model.fixed_id = 0;
    EXPECT_EQ(PROTO_Command(d, CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(PROTO_Command(d, CMD_TELEMETRY_TYPE), 2);
    EXPECT_EQ(PROTO_Command(d, CMD_TELEMETRY_STATE), 1);
    Model.protocol_opts[0] = 1;
    EXPECT_EQ(PROTO_Command(d, CMD_TELEMETRY_STATE), 0);
    // INIT binds by the option rule, BIND always.
    EXPECT_EQ(PROTO_Command(d, CMD_INIT), 0);
    EXPECT_EQ(start_binds, 1);
    Model.protocol_opts[0] = 0;
    PROTO_Command(d, CMD_INIT);
    PROTO_Command(d, CMD_BIND);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(start_binds, 2);
    // Unknown commands answer 0.
    EXPECT_EQ(PROTO_Command(d, CMD_SET_OPTIONS), 0);
    EXPECT_EQ(PROTO_Command(d, CMD_RESET_TELEMETRY), 0);
    EXPECT_EQ(PROTO_Command(d, static_cast<ProtoCommand>(99)), 0);
}

TEST_F(KitDesc, TelemetryNeverIsUnsupported) {
    constexpr ProtoDesc d = {.telemetry = ProtoRule::Never};
    EXPECT_EQ(PROTO_Command(d, CMD_TELEMETRY_STATE), -1);
    EXPECT_EQ(PROTO_Command(d, CMD_CURRENT_ID), 0);
    constexpr ProtoDesc own = {.id = ProtoIdKind::Own, .own_id = fake_id};
    EXPECT_EQ(PROTO_Command(own, CMD_CURRENT_ID), 0xABCD);
}

// Without its handler a descriptor answers only its constants; whatever acts
// (start, stop, chip check) or depends on the running protocol gets `otherwise`.
TEST_F(KitDesc, ConstantAnswerLeavesTheActingCommandsAlone) {
    constexpr ProtoDesc d = {
        .max_channels = 9,
        .default_channels = 6,
        .options = opts,
        .autobind = ProtoRule::Always,
        .telemetry = ProtoRule::Always,
        .telemetry_kind = 2,
        .id = ProtoIdKind::Fixed,
        .chip = ProtoChip::Nrf24l01,
        .start = fake_start,
        .halt = fake_halt,
    };
    Model.fixed_id = 77;
    EXPECT_EQ(PROTO_ConstantAnswer(d, CMD_NUM_CHANNELS, -5), 9);
    EXPECT_EQ(PROTO_ConstantAnswer(d, CMD_DEFAULT_NUM_CHANNELS, -5), 6);
    EXPECT_EQ(PROTO_OptionsFrom(PROTO_ConstantAnswer(d, CMD_GET_OPTIONS, -5)), opts);
    EXPECT_EQ(PROTO_ConstantAnswer(d, CMD_TELEMETRY_STATE, -5), 1);
    EXPECT_EQ(PROTO_ConstantAnswer(d, CMD_TELEMETRY_TYPE, -5), 2);
    CLOCK_StartTimer(1000, [] { return uint16_t{1000}; });
    for (ProtoCommand cmd : {CMD_INIT, CMD_DEINIT, CMD_BIND, CMD_AUTOBIND_ENABLED, CMD_CURRENT_ID,
                             CMD_SET_OPTIONS, CMD_CHECK_MODULE, CMD_RESET_TELEMETRY})
        EXPECT_EQ(PROTO_ConstantAnswer(d, cmd, -5), -5) << static_cast<int>(cmd);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(halts, 0);
    EXPECT_TRUE(h.TimerRunning());
}

int dummy_delay_cb_runs;
uint16_t dummy_cb() {
    dummy_delay_cb_runs++;
    return 1000;
}

// The stop variants: the timer stopped or left running, the chip reset
// answered or 0, and the extra halt work.
TEST_F(KitDesc, DeinitAndModuleCheckVariants) {
    const struct {
        ProtoDeinit deinit;
        bool check_zero;
        ProtoChip chip;
        intptr_t deinit_answer;
        bool timer_after_deinit;
        intptr_t check_answer;
    } cases[] = {
        {ProtoDeinit::StopAndReset, false, ProtoChip::Nrf24l01, 1, false, 1},
        {ProtoDeinit::ResetOnly, true, ProtoChip::Cyrf6936, 1, true, 0},
        {ProtoDeinit::StopOnlyZero, false, ProtoChip::None, 0, false, 0},
        {ProtoDeinit::StopAndReset, false, ProtoChip::A7105, 1, false, 1},
        {ProtoDeinit::StopAndReset, false, ProtoChip::Cc2500, 1, false, 1},
    };
    for (const auto& c : cases) {
        const ProtoDesc d = {
            .chip = c.chip, .deinit = c.deinit, .check_answers_zero = c.check_zero, .halt = fake_halt};
        CLOCK_StartTimer(1000, dummy_cb);
        EXPECT_EQ(PROTO_Command(d, CMD_DEINIT), c.deinit_answer);
        EXPECT_EQ(h.TimerRunning(), c.timer_after_deinit);
        CLOCK_StartTimer(1000, dummy_cb);
        EXPECT_EQ(PROTO_Command(d, CMD_CHECK_MODULE), c.check_answer);
        EXPECT_FALSE(h.TimerRunning());
    }
    EXPECT_EQ(halts, 4);  // every deinit but ResetOnly
}

}  // namespace
