// The XN297 and HS6200 air formats on the nRF24L01: addresses, whitening, the
// CRCs checked bit by bit on the frame, receive in both directions, and the
// lengths the helpers refuse.
#include <gtest/gtest.h>

#include "protocol/xn297.h"
#include "tests/protocol/harness.h"

namespace {
constexpr int CHIP = SPICHIP_NRF24L01;
constexpr uint8_t S[] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                         0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                         0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
constexpr uint8_t ADDR[5] = {0x01, 0x02, 0x03, 0x04, 0x05};

// The frame as a bit stream, most significant bit of each byte first.
int bit_at(const Bytes& f, size_t i) { return (f[i / 8] >> (7 - i % 8)) & 1; }

uint16_t crc_over_bits(uint16_t crc, const Bytes& f, size_t first, size_t count) {
    for (size_t i = first; i < first + count; i++) {
        const int feedback = ((crc >> 15) & 1) ^ bit_at(f, i);
        crc = static_cast<uint16_t>(crc << 1);
        if (feedback) crc ^= 0x1021;
    }
    return crc;
}

uint16_t bits16(const Bytes& f, size_t first) {
    uint16_t v = 0;
    for (size_t i = first; i < first + 16; i++) v = static_cast<uint16_t>(v << 1 | bit_at(f, i));
    return v;
}

class Xn297 : public ::testing::Test {
protected:
    ProtocolHarness h;
    void SetUp() override { NRF24L01_Initialize(); }
    Bytes Frame(const uint8_t* msg, int len) {
        h.Take();
        XN297_WritePayload(msg, len);
        const auto p = SentPackets(h.Take(), CHIP);
        return p.empty() ? Bytes() : p[0];
    }
    Bytes EnhancedFrame(const uint8_t* msg, int len, uint16_t crc_xor = 0) {
        h.Take();
        XN297_WriteEnhancedPayload(msg, len, 0, crc_xor);
        const auto p = SentPackets(h.Take(), CHIP);
        return p.empty() ? Bytes() : p[0];
    }
};

TEST_F(Xn297, AddressLengthsAreLimited) {
    XN297_SetTXAddr(ADDR, 7);
    auto w = RegisterWrites(h.Take(), CHIP);
    EXPECT_EQ(w, (std::vector<RegWrite>{{0x03, {0x03}}, {0x10, {0x55, 0x0F, 0x71, 0x0C, 0x00}}}));
    XN297_SetTXAddr(ADDR, 2);
    w = RegisterWrites(h.Take(), CHIP);
    EXPECT_EQ(w, (std::vector<RegWrite>{{0x03, {0x01}}, {0x10, {0x0F, 0x71, 0x0C, 0x00, 0x00}}}));
    // A 3-byte address goes out after an extra 0x55.
    const uint8_t msg[1] = {0x00};
    const Bytes f = Frame(msg, 1);
    ASSERT_EQ(f.size(), 1u + 3 + 1);
    EXPECT_EQ(f[0], 0x55);
    EXPECT_EQ(f[1], ADDR[2] ^ S[0]);
}

TEST_F(Xn297, ReceiveAddressIsWhitenedLastByteFirst) {
    XN297_SetTXAddr(ADDR, 5);
    XN297_SetRXAddr(ADDR, 5);
    auto w = RegisterWrites(h.Take(), CHIP);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[3], (RegWrite{0x0A, {0x01 ^ S[4], 0x02 ^ S[3], 0x03 ^ S[2], 0x04 ^ S[1], 0x05 ^ S[0]}}));
    XN297_SetScrambledMode(0);
    XN297_SetRXAddr(ADDR, 5);
    w = RegisterWrites(h.Take(), CHIP);
    EXPECT_EQ(w.back(), (RegWrite{0x0A, {1, 2, 3, 4, 5}}));
}

TEST_F(Xn297, FrameLayout) {
    XN297_SetTXAddr(ADDR, 5);
    const uint8_t msg[2] = {0x01, 0x80};
    EXPECT_EQ(Frame(msg, 2), (Bytes{0xE6, 0xB5, 0x48, 0xE8, 0x84, 0x3C, 0xE4}));
    XN297_SetScrambledMode(0);
    // Without whitening the payload is only bit-reversed: 0x01 goes out as 0x80.
    EXPECT_EQ(Frame(msg, 2), (Bytes{5, 4, 3, 2, 1, 0x80, 0x01}));
}

TEST_F(Xn297, CrcCoversAddressAndPayload) {
    XN297_SetTXAddr(ADDR, 5);
    XN297_Configure(0x0E);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, NRF24L01_00_CONFIG), (std::vector<Bytes>{{0x02}}));
    uint8_t msg[8];
    for (int i = 0; i < 8; i++) msg[i] = static_cast<uint8_t>(0x11 * i);
    for (uint8_t on : {0, 1}) {
        XN297_SetScrambledMode(on);
        const Bytes f = Frame(msg, 8);
        ASSERT_EQ(f.size(), 5u + 8 + 2);
        // High byte first, after the CRC of all 13 bytes XORed with the
        // constant of this address and payload length (table entry 10).
        const uint16_t crc = crc_over_bits(0xB5D2, f, 0, 13 * 8) ^ bits16(f, 13 * 8);
        EXPECT_EQ(crc, on ? 0x3828 : 0x5F1A) << "whitening " << int(on);
    }
}

// Whitening covers the CRC like the rest of the frame: the CRC of a whitened
// frame is the plain frame's CRC whitened at its place, for every length the
// tables hold.
TEST_F(Xn297, WhitenedCrcIsThePlainCrcWhitened) {
    uint8_t msg[32];
    for (int i = 0; i < 32; i++) msg[i] = static_cast<uint8_t>(i * 37 + 5);
    for (int alen = 3; alen <= 5; alen++) {
        XN297_SetTXAddr(ADDR, alen);
        XN297_Configure(0x0E);
        for (int len = 1; len <= XN297_MaxPayload(); len++) {
            if (alen - 3 + len < 2) continue;  // the first two table entries are never used on the air
            XN297_SetScrambledMode(1);
            const Bytes on = Frame(msg, len);
            XN297_SetScrambledMode(0);
            const Bytes off = Frame(msg, len);
            ASSERT_EQ(on.size(), off.size());
            const size_t n = on.size();
            const int at = alen + len;  // whitening index of the first CRC byte
            EXPECT_EQ(on[n - 2], off[n - 2] ^ S[at]) << alen << "/" << len;
            EXPECT_EQ(on[n - 1], off[n - 1] ^ S[at + 1]) << alen << "/" << len;
        }
    }
}

TEST_F(Xn297, ReceiveUndoesTransmit) {
    XN297_SetTXAddr(ADDR, 5);
    XN297_SetRXAddr(ADDR, 5);
    uint8_t msg[15];
    for (int i = 0; i < 15; i++) msg[i] = static_cast<uint8_t>(0xA5 + 13 * i);
    for (uint8_t on : {0, 1}) {
        XN297_SetScrambledMode(on);
        const Bytes f = Frame(msg, 15);
        // The nRF24L01 hands over what follows the address it matched.
        h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, Bytes(f.begin() + 5, f.end()));
        uint8_t got[15] = {};
        XN297_ReadPayload(got, 15);
        EXPECT_EQ(Bytes(got, got + 15), Bytes(msg, msg + 15)) << "whitening " << int(on);
    }
}

TEST_F(Xn297, LengthsTheFrameCannotHoldAreRefused) {
    XN297_SetTXAddr(ADDR, 5);
    XN297_Configure(0x0E);
    h.Take();
    uint8_t msg[40] = {};
    EXPECT_EQ(XN297_MaxPayload(), 25);
    EXPECT_EQ(XN297_WritePayload(msg, 26), 0);
    EXPECT_EQ(XN297_WritePayload(msg, -1), 0);
    EXPECT_EQ(XN297_WriteEnhancedPayload(msg, 0, 0, 0), 0);  // needs a last byte
    EXPECT_EQ(XN297_WriteEnhancedPayload(msg, XN297_MaxEnhancedPayload() + 1, 0, 0), 0);
    EXPECT_EQ(XN297_ReadPayload(msg, XN297_MaxReadPayload() + 1), 0);
    EXPECT_EQ(XN297_ReadEnhancedPayload(msg, XN297_MaxEnhancedReadPayload() + 1), 0);
    EXPECT_TRUE(h.Take().empty());
    // The largest accepted frames fill the 32-byte FIFO at most.
    XN297_WritePayload(msg, XN297_MaxPayload());
    XN297_WriteEnhancedPayload(msg, XN297_MaxEnhancedPayload(), 0, 0);
    for (const auto& p : SentPackets(h.Take(), CHIP)) EXPECT_LE(p.size(), NRF24L01_MAX_PAYLOAD);
    XN297_SetTXAddr(ADDR, 3);
    EXPECT_EQ(XN297_MaxPayload(), 26);
    XN297_WritePayload(msg, 26);
    const auto p = SentPackets(h.Take(), CHIP);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 32u);
}

TEST_F(Xn297, EnhancedFrameOfOneByte) {
    XN297_SetTXAddr(ADDR, 5);
    const uint8_t msg[1] = {0xC3};
    // Address, two control bytes, one partial byte.
    EXPECT_EQ(EnhancedFrame(msg, 1).size(), 5u + 2 + 1);
    XN297_Configure(0x0E);
    EXPECT_EQ(EnhancedFrame(msg, 1).size(), 5u + 2 + 1 + 2);
}

// Control field: length, 2-bit packet id, no-ack bit, ten bits in all; the
// payload and the CRC follow two bits off the byte grid. Checked on the bit stream after un-whitening.
TEST_F(Xn297, EnhancedFrameBitsAndCrc) {
    XN297_SetTXAddr(ADDR, 5);
    XN297_Configure(0x0E);
    uint8_t msg[10];
    for (int i = 0; i < 10; i++) msg[i] = static_cast<uint8_t>(0x3C + 7 * i);
    for (int k = 0; k < 5; k++) {
        Bytes f = EnhancedFrame(msg, 10, 0x1234);
        ASSERT_EQ(f.size(), 5u + 2 + 9 + 1 + 2);
        const size_t crc_bits = 5 * 8 + 10 + 10 * 8;
        EXPECT_EQ(crc_over_bits(0xB5D2, f, 0, crc_bits) ^ 0x1234, bits16(f, crc_bits)) << "frame " << k;
        // Un-whiten the address, control and payload bytes.
        for (size_t i = 0; i < 5 + 2 + 9; i++) f[i] ^= S[i];
        f[16] ^= S[16] & 0xC0;
        EXPECT_EQ(f[5] >> 1, 10);                           // length
        EXPECT_EQ(((f[5] & 1) << 1) | (f[6] >> 7), k % 4);  // packet id counts 0..3
        EXPECT_EQ((f[6] >> 6) & 1, 0);                      // acknowledged
        EXPECT_EQ(static_cast<uint8_t>(f[6] << 2 | f[7] >> 6), bit_reverse(msg[0]));
        EXPECT_EQ(static_cast<uint8_t>(f[15] << 2 | f[16] >> 6), bit_reverse(msg[9]));
    }
}

TEST_F(Xn297, EnhancedReceiveUndoesTransmit) {
    XN297_SetTXAddr(ADDR, 5);
    uint8_t msg[15];
    for (int i = 0; i < 15; i++) msg[i] = static_cast<uint8_t>(0x5A ^ (i * 29));
    for (uint8_t on : {0, 1}) {
        XN297_SetScrambledMode(on);
        const Bytes f = EnhancedFrame(msg, 15);
        h.QueueRead(CHIP, NRF24L01_R_RX_PAYLOAD, Bytes(f.begin() + 5, f.begin() + 5 + 17));
        uint8_t got[15] = {};
        EXPECT_EQ(XN297_ReadEnhancedPayload(got, 15), 15) << "whitening " << int(on);
        EXPECT_EQ(Bytes(got, got + 15), Bytes(msg, msg + 15)) << "whitening " << int(on);
    }
}

class Hs6200 : public ::testing::Test {
protected:
    ProtocolHarness h;
    void SetUp() override { NRF24L01_Initialize(); }
    Bytes Frame(const uint8_t* msg, uint8_t len) {
        h.Take();
        HS6200_WritePayload(msg, len);
        const auto p = SentPackets(h.Take(), CHIP);
        return p.empty() ? Bytes() : p[0];
    }
};

constexpr uint8_t HS_SCRAMBLE[15] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                                     0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

TEST_F(Hs6200, PreambleEndsInTheAddressFirstBit) {
    const uint8_t high[5] = {1, 2, 3, 4, 0x85};
    HS6200_SetTXAddr(high, 5);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, 0x10), (std::vector<Bytes>{Bytes(5, 0x55)}));
    const uint8_t low[5] = {1, 2, 3, 0x05, 0xFF};
    HS6200_SetTXAddr(low, 4);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, 0x10), (std::vector<Bytes>{Bytes(5, 0xAA)}));
    HS6200_Configure(0x0E);
    EXPECT_EQ(WritesOf(h.Take(), CHIP, 0x00), (std::vector<Bytes>{{0x02}}));
}

// Address last byte first, two guard bytes, control, a no-ack bit and the
// whitened payload one bit late, the CRC over address, control and payload bits.
TEST_F(Hs6200, FrameLayoutAndCrc) {
    const uint8_t addr[5] = {0xA1, 0xB2, 0xC3, 0xD4, 0x65};
    HS6200_SetTXAddr(addr, 5);
    HS6200_Configure(0x0E);
    uint8_t msg[20];
    for (int i = 0; i < 20; i++) msg[i] = static_cast<uint8_t>(i * 11 + 1);
    for (uint8_t len : {uint8_t{20}, uint8_t{15}, uint8_t{9}, uint8_t{1}, uint8_t{0}}) {
        const int n = len > 15 ? 15 : len;  // cut to 15
        const Bytes f = Frame(msg, len);
        ASSERT_EQ(f.size(), 5u + 2 + 1 + n + 1 + 2) << int(len);
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 7), (Bytes{0x65, 0xD4, 0xC3, 0xB2, 0xA1, 0xA1, 0xA1}));
        EXPECT_EQ(f[7] >> 2, n);
        EXPECT_EQ(f[8] & 0x80, 0x80);  // no acknowledgement
        for (int i = 0; i < n; i++) {
            const uint8_t w = static_cast<uint8_t>(f[8 + i] << 1 | f[9 + i] >> 7);
            EXPECT_EQ(w ^ HS_SCRAMBLE[i], msg[i]) << int(len) << " byte " << i;
        }
        // On the air: address, control, 1 + 8n payload bits, then the CRC.
        Bytes air(f.begin(), f.begin() + 5);
        air.insert(air.end(), f.begin() + 7, f.end());
        const size_t bits = 5 * 8 + 8 + 1 + 8 * n;
        EXPECT_EQ(crc_over_bits(0xFFFF, air, 0, bits), bits16(air, bits)) << int(len);
    }
}

TEST_F(Hs6200, PacketIdCounts) {
    const uint8_t addr[5] = {1, 2, 3, 4, 5};
    HS6200_SetTXAddr(addr, 5);
    const uint8_t msg[2] = {0, 0};
    for (int k = 0; k < 6; k++) EXPECT_EQ(Frame(msg, 2)[7] & 3, k % 4);
}
}  // namespace
