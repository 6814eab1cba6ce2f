// YD717 from the bytes it writes to the nRF24L01: chip set-up, the address,
// bind and data packets of the five formats, the acknowledgement states and
// the phases they drive, and the timing.
#include <gtest/gtest.h>

#include "core/rand.h"
#include "emulator/common/clock_tick.h"
#include "hal/clock.h"
#include "protocol/nrf24l01.h"
#include "protocol/protocol.h"
#include "tests/protocol/harness.h"
#include "tests/protocol/txid_expect.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr int32_t FIXED_ID = 0x123456;
// The order is that of the "Format" option's values, since Start() stores the enumerator in
// protocol_opts[0] as it is.
enum Fmt : int16_t { YD717F, SKY_WALKER, XINXUN, NI_HUI, SYMAX4 };
// Values of the STATUS register: bit 5 (0x20) reports a packet sent, bit 4 (0x10) the retries used
// up, and PENDING has neither.
constexpr uint8_t SENT = 0x2E, LOST = 0x1E, PENDING = 0x0E;

// The generator fed the fixed ID when set, four rounds; most significant first, 0xC1.
Bytes expected_address(int32_t fixed_id) {
    const uint32_t s = ExpectedTxIdState(0xB2C54A2F, fixed_id, {}, 4);
    return {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8),
            static_cast<uint8_t>(s), 0xC1};
}
// Reads bytes 0-7 only, so a 9-byte packet may hold anything in byte 8 while its checksum is
// worked out. The Sky Walker packet in DataPacketsByFormat sums to 0x2ED; the low byte 0xED
// inverted gives its last byte, 0x12.
uint8_t inv_sum8(const Bytes& p) {
    uint8_t s = 0;
    for (int i = 0; i < 8; i++) s = static_cast<uint8_t>(s + p[i]);
    return static_cast<uint8_t>(~s);
}

class YD717 : public ::testing::Test {
protected:
    ProtocolHarness h;

    // The options must be in place before CMD_INIT, which already writes different registers with
    // and without acknowledgement. The set-up transactions are taken and dropped here, so a test
    // that checks them has to initialise by itself, as ChipSetUp does.
    void Start(int16_t format, bool ack, int32_t fixed_id = FIXED_ID) {
        h.Reset(0, 9);
        Model.protocol = PROTOCOL_YD717;
        Model.fixed_id = fixed_id;
        Model.protocol_opts[0] = format;
        // The option counts the other way round from the flag: value 0 is "Yes", 1 is "No".
        Model.protocol_opts[1] = ack ? 0 : 1;
        YD717_Cmds(CMD_INIT);
        h.Take();
    }
    struct Call {
        std::vector<Bytes> packets;
        uint32_t delay;
        Transactions log;
    };
    Call Run() {
        Call c{};
        c.log = h.RunCallback(&c.delay);
        c.packets = SentPackets(c.log, CHIP);
        return c;
    }
    // Without acknowledgement: the bind packets, the first data packet, the
    // call that ends binding.
    void Bind() {
        // Six bind packets, one data packet and one call that sends nothing make eight; the next
        // Run() sends a regular data packet. The count holds only with acknowledgement off, where
        // no call is spent waiting.
        for (int i = 0; i < 8; i++) Run();
    }
};

TEST_F(YD717, CommandAnswers) {
    EXPECT_EQ(YD717_Cmds(CMD_NUM_CHANNELS), 9);
    EXPECT_EQ(YD717_Cmds(CMD_DEFAULT_NUM_CHANNELS), 5);
    EXPECT_EQ(YD717_Cmds(CMD_AUTOBIND_ENABLED), 1);
    EXPECT_EQ(YD717_Cmds(CMD_TELEMETRY_STATE), -1);
    Model.fixed_id = FIXED_ID;
    EXPECT_EQ(YD717_Cmds(CMD_CURRENT_ID), FIXED_ID);
    const auto opts = PROTO_OptionsFrom(YD717_Cmds(CMD_GET_OPTIONS));
    ASSERT_NE(opts, nullptr);
    // Each option is its name, its values and a null pointer. EXPECT_STREQ takes two null pointers
    // as equal, so the loop checks the separators too, and the null at index 11 ends the whole
    // list.
    const char* const expected[] = {"Format", "YD717",     "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4",
                                    nullptr,  "USE A.ACK", "Yes",      "No",     nullptr};
    for (int i = 0; i < 11; i++) EXPECT_STREQ(opts[i], expected[i]) << i;
    EXPECT_EQ(opts[11], nullptr);
    EXPECT_EQ(YD717_Cmds(CMD_CHECK_MODULE), 1);
}

TEST_F(YD717, ChipSetUp) {
    for (bool ack : {true, false}) {
        h.Reset(0, 9);
        Model.fixed_id = FIXED_ID;
        Model.protocol_opts[1] = ack ? 0 : 1;
        YD717_Cmds(CMD_INIT);
        const auto log = h.Take();
        const Bytes a = expected_address(FIXED_ID);
        // The comparison covers order, repeats and values, so a register written twice must appear
        // twice. Only the value of register 0x01, automatic acknowledgement, depends on the mode.
        const std::vector<RegWrite> expected = {
            {0x07, {0x70}}, {0x00, {0x0E}},  // transmit mode
            {0x00, {0x0A}}, {0x01, {static_cast<uint8_t>(ack ? 0x3F : 0x00)}},
            {0x02, {0x3F}}, {0x03, {0x03}},
            {0x04, {0x1A}}, {0x05, {60}},
            {0x06, {0x07}}, {0x06, {0x01}},  // 1 Mbit/s, power 0
            {0x07, {0x70}}, {0x0C, {0xC3}},
            {0x0D, {0xC4}}, {0x0E, {0xC5}},
            {0x0F, {0xC6}}, {0x11, {8}},
            {0x12, {8}},    {0x13, {8}},
            {0x14, {8}},    {0x15, {8}},
            {0x16, {8}},    {0x17, {0x00}},
            {0x1C, {0x3F}}, {0x1C, {0x3F}},
            {0x1D, {0x07}}, {0x0A, a},
            {0x10, a},
        };
        EXPECT_EQ(RegisterWrites(log, CHIP), expected) << ack;
        // The first callback is due 500 ms after initialisation.
        EXPECT_EQ(CLOCK_GetState().msec_cbtime[TIMER_ENABLE] - CLOCK_getms(), 500u);
        EXPECT_EQ(PROTOCOL_Binding(), -1);  // until the receiver answers
    }
}

TEST_F(YD717, WithoutAcknowledgementBindsFirst) {
    for (int32_t id : {FIXED_ID, 0}) {
        Start(SKY_WALKER, false, id);
        const Bytes a = expected_address(id);
        // The packet carries the first four bytes of the data address; the fifth, 0xC1, is not
        // sent. Byte 8 is a placeholder until the checksum is filled in on the next line.
        Bytes bind = {a[0], a[1], a[2], a[3], 0x56, 0xAA, 0x32, 0x00, 0};
        bind[8] = inv_sum8(bind);
        Call c = Run();
        EXPECT_EQ(c.delay, 1000u);
        ASSERT_EQ(c.packets.size(), 1u);
        EXPECT_EQ(c.packets[0], bind);
        // Parentheses matter: they give five bytes of 0x65, where braces would give the two bytes
        // 5 and 0x65.
        const Bytes bind_addr(5, 0x65);
        EXPECT_EQ(WritesOf(c.log, CHIP, 0x0A), (std::vector<Bytes>{bind_addr}));
        EXPECT_EQ(WritesOf(c.log, CHIP, 0x10), (std::vector<Bytes>{bind_addr}));
        // Five more, then the first data packet at the data address.
        for (int i = 0; i < 5; i++) {
            c = Run();
            ASSERT_EQ(c.packets.size(), 1u);
            EXPECT_EQ(c.packets[0], bind) << i;
        }
        c = Run();
        ASSERT_EQ(c.packets.size(), 1u);
        EXPECT_EQ(c.packets[0][4], 127) << "aileron centred";
        // The switch to the data address comes in the same call as the first data packet, while
        // binding is still reported; only the next call, which sends nothing, ends it.
        EXPECT_EQ(WritesOf(c.log, CHIP, 0x10), (std::vector<Bytes>{a}));
        EXPECT_EQ(PROTOCOL_Binding(), -1);
        c = Run();
        EXPECT_TRUE(c.packets.empty());
        EXPECT_EQ(PROTOCOL_Binding(), 0);
        c = Run();
        EXPECT_EQ(c.packets.size(), 1u);
        EXPECT_EQ(c.delay, 1000u);
    }
}

TEST_F(YD717, BindPacketAndAddressByFormat) {
    struct Case {
        int16_t format;
        uint8_t addr_byte, byte6;
        size_t len;
    };
    // The 8-byte format has no room for the checksum that the 9-byte ones carry in byte 8. The
    // address is addr_byte five times over.
    const Case cases[] = {{YD717F, 0x65, 0x32, 8},
                          {SKY_WALKER, 0x65, 0x32, 9},
                          {XINXUN, 0x65, 0x32, 9},
                          {NI_HUI, 0x64, 0x00, 9},
                          {SYMAX4, 0x60, 0x32, 9}};
    for (const auto& c : cases) {
        Start(c.format, false);
        const Call call = Run();
        ASSERT_EQ(call.packets.size(), 1u);
        EXPECT_EQ(call.packets[0].size(), c.len) << c.format;
        EXPECT_EQ(call.packets[0][6], c.byte6) << c.format;
        EXPECT_EQ(WritesOf(call.log, CHIP, 0x10), (std::vector<Bytes>{Bytes(5, c.addr_byte)})) << c.format;
    }
}

// Channels 1-6 at -150, -100, 0, +50, +100, +150 %: stick bytes 0, 0, 128,
// (127 + 256) >> 1 = 191, 255, 255. Throttle 128, rudder 255 - 191 = 64,
// elevator 0, aileron 255 - 0; trims 32, 0, 127; switches 0x0F | 0x80.
TEST_F(YD717, DataPacketsByFormat) {
    struct Case {
        int16_t format;
        Bytes packet;
    };
    // The formats order the trims differently: YD717 puts elevator in byte 2, aileron in byte 5
    // and rudder in byte 6, while the other two put rudder in byte 2, elevator in byte 5 and
    // aileron in byte 6.
    const Case cases[] = {
        {YD717F, {0x80, 0x40, 0x00, 0x00, 0xFF, 0x7F, 0x20, 0x8F}},
        {SKY_WALKER, {0x80, 0x40, 0x20, 0x00, 0xFF, 0x00, 0x7F, 0x8F, 0x12}},
        // XinXun: rudder is channel 4 itself (191), its trim (255 - 191) >> 1.
        {XINXUN, {0x80, 0xBF, 0x20, 0x00, 0xFF, 0x00, 0x7F, 0x8F, 0x93}},
    };
    for (const auto& c : cases) {
        Start(c.format, false);
        Bind();
        // A hundred units make one percent, so -15000 lies beyond full travel and has to be
        // clamped to the same stick byte as -10000.
        const int32_t v[6] = {-15000, -10000, 0, 5000, 10000, 15000};
        for (int i = 0; i < 6; i++) Channels[i] = v[i];
        const Call call = Run();
        ASSERT_EQ(call.packets.size(), 1u);
        EXPECT_EQ(call.packets[0], c.packet) << c.format;
    }
    // Centred sticks: 128, 127, 128, 127; trims 63 or 64.
    Start(YD717F, false);
    Bind();
    Call call = Run();
    EXPECT_EQ(call.packets[0], (Bytes{128, 127, 64, 128, 127, 63, 63, 0x00}));
    // Channel 5 sets and clears the four low switch bits at once; 6-9 one each.
    Channels[4] = 1;
    EXPECT_EQ(Run().packets[0][7], 0x0F);
    Channels[4] = 0;
    Channels[5] = Channels[6] = Channels[7] = Channels[8] = 1;
    EXPECT_EQ(Run().packets[0][7], 0xF0);
}

TEST_F(YD717, AcknowledgedDataNeverBinds) {
    Start(YD717F, true);
    // The status says "sent" before the first callback, as if a receiver already bound to this
    // address had answered.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, SENT);
    Call c = Run();
    ASSERT_EQ(c.packets.size(), 1u);
    EXPECT_EQ(c.packets[0][0], 128);
    EXPECT_EQ(c.delay, 1000u);
    // No address write here means the packet goes out on the data address that initialisation set.
    EXPECT_TRUE(WritesOf(c.log, CHIP, 0x10).empty());
    c = Run();
    EXPECT_TRUE(c.packets.empty());
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    for (int i = 0; i < 10; i++) {
        c = Run();
        ASSERT_EQ(c.packets.size(), 1u);
        EXPECT_EQ(c.packets[0].size(), 8u);
        EXPECT_NE(c.packets[0][4], 0x56);
    }
}

TEST_F(YD717, AcknowledgementStates) {
    // Waiting for the first answer: pending waits 500 doing nothing.
    Start(NI_HUI, true);
    // Sends the packet whose answer the following calls look for in STATUS.
    Run();
    h.SetRegister(CHIP, NRF24L01_07_STATUS, PENDING);
    Call c = Run();
    EXPECT_EQ(c.delay, 500u);
    EXPECT_TRUE(c.packets.empty());
    EXPECT_TRUE(RegisterWrites(c.log, CHIP).empty());
    // Lost: bind address, a bind packet, and binding goes on.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, LOST);
    c = Run();
    ASSERT_EQ(c.packets.size(), 1u);
    EXPECT_EQ(c.packets[0][4], 0x56);
    EXPECT_EQ(WritesOf(c.log, CHIP, 0x10), (std::vector<Bytes>{Bytes(5, 0x64)}));
    EXPECT_EQ(PROTOCOL_Binding(), -1);
    // While binding a lost packet does not hold it; a pending one does.
    c = Run();
    EXPECT_EQ(c.packets.size(), 1u);
    h.SetRegister(CHIP, NRF24L01_07_STATUS, PENDING);
    EXPECT_EQ(Run().delay, 500u);
    // Both bits set count as sent.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, 0x3E);
    // The lost answer and the call after it sent two bind packets, so four more complete the six;
    // the pending call sent nothing and does not count. The fifth call here sends data, and the
    // one after the loop ends binding.
    for (int i = 0; i < 5; i++) Run();  // four bind packets, then data
    c = Run();
    EXPECT_TRUE(c.packets.empty());
    EXPECT_EQ(PROTOCOL_Binding(), 0);
    // In the data phase a pending packet waits too.
    h.SetRegister(CHIP, NRF24L01_07_STATUS, PENDING);
    EXPECT_EQ(Run().delay, 500u);
}

TEST_F(YD717, SendOrderAndPowerChange) {
    Start(YD717F, false);
    Bind();
    const auto t = OfChip(h.RunCallback(), CHIP);
    Bytes first;
    // The first byte of each transaction is its command, which is enough to check the order.
    for (const auto& x : t) first.push_back(Sent(x)[0]);
    EXPECT_EQ(first, (Bytes{0x27, 0xE1, 0xA0}));  // STATUS <- 0x30, flush, payload
    // 0x27 is the write command 0x20 with register 7. Writing ones clears the sent and lost flags,
    // so it has to come before the payload for the next status read to tell about this packet.
    EXPECT_EQ(Sent(t[0]), (Bytes{0x27, 0x30}));
    Model.tx_power = static_cast<TxPower>(5);
    const Call c = Run();
    // A changed power reaches the chip in the next data callback as a single register write,
    // without a new initialisation.
    EXPECT_EQ(WritesOf(c.log, CHIP, NRF24L01_06_RF_SETUP), (std::vector<Bytes>{{0x05}}));
}

TEST_F(YD717, ChannelsBeyondTheMaximum) {
    h.Reset(0, 16);
    // Turns acknowledgement off, which Bind() relies on.
    Model.protocol_opts[1] = 1;
    YD717_Cmds(CMD_INIT);
    Bind();
    Channels[8] = 1;  // channel 9: carried
    Channels[9] = 1;  // channel 10: beyond nine
    // Channel 9 is bit 0x10 by itself; a bit from channel 10 would change the byte.
    EXPECT_EQ(Run().packets[0][7], 0x10);
}
}  // namespace
