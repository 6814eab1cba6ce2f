#include "tests/protocol/air_frames.h"

#include "tests/protocol/xn297_expect.h"

namespace {
// The XN297 tables of the one test-side copy; HS6200's whitening is its own.
constexpr const auto& XS = xn297_expect::scramble;
constexpr const auto& XOROUT = xn297_expect::xorout;
constexpr const auto& XOROUT_W = xn297_expect::xorout_scrambled;
using xn297_expect::reverse;
constexpr uint8_t HS[] = {0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC,
                          0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

// The frame as a bit stream, most significant bit first.
int bit(const Bytes& f, size_t i) { return i / 8 < f.size() ? (f[i / 8] >> (7 - i % 8)) & 1 : 0; }
unsigned bits(const Bytes& f, size_t first, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; i++) v = v << 1 | static_cast<unsigned>(bit(f, first + i));
    return v;
}
uint16_t crc_bits(uint16_t crc, const Bytes& f, size_t first, size_t count) {
    for (size_t i = first; i < first + count; i++) {
        const int fb = ((crc >> 15) & 1) ^ bit(f, i);
        crc = static_cast<uint16_t>(crc << 1);
        if (fb) crc ^= 0x1021;
    }
    return crc;
}
}  // namespace

AirFrame Xn297Read(const Bytes& frame, int addr_len, int payload_len, bool whitened) {
    AirFrame r;
    const size_t start = addr_len == 3 ? 1 : 0;
    if (frame.size() != start + addr_len + payload_len + 2) return r;
    auto s = [&](int i) { return whitened ? XS[i] : 0; };
    r.addr.resize(addr_len);
    for (int i = 0; i < addr_len; i++) r.addr[addr_len - 1 - i] = frame[start + i] ^ s(i);
    for (int i = 0; i < payload_len; i++)
        r.payload.push_back(reverse(frame[start + addr_len + i] ^ s(addr_len + i)));
    uint16_t crc = crc_bits(0xB5D2, frame, start * 8, (addr_len + payload_len) * 8);
    crc ^= whitened ? XOROUT_W[addr_len - 3 + payload_len] : XOROUT[addr_len - 3 + payload_len];
    r.crc_ok = crc == bits(frame, (start + addr_len + payload_len) * 8, 16);
    return r;
}

AirFrame Xn297EnhancedRead(const Bytes& frame, int addr_len, int payload_len, uint16_t crc_xor) {
    AirFrame r;
    const size_t start = addr_len == 3 ? 1 : 0;
    // Address, 10 control bits, the payload, 16 CRC bits, rounded up to bytes.
    const size_t total_bits = (start + addr_len) * 8 + 10 + payload_len * 8 + 16;
    if (frame.size() != (total_bits + 7) / 8) return r;
    Bytes plain(frame);
    for (int i = 0; i < addr_len; i++) plain[start + i] ^= XS[i];
    // Whitening runs over the whole bytes after the address; the last partial
    // byte takes the top two bits of its whitening byte.
    const size_t body = start + addr_len;
    const size_t body_bytes = 2 + payload_len - 1 + 1;
    for (size_t i = 0; i < body_bytes; i++) {
        const uint8_t w = XS[addr_len + i];
        plain[body + i] ^= (i + 1 == body_bytes) ? (w & 0xC0) : w;
    }
    r.addr.resize(addr_len);
    for (int i = 0; i < addr_len; i++) r.addr[addr_len - 1 - i] = plain[start + i];
    const size_t b0 = body * 8;
    // Control: 7 length bits (the top one 0), 2 pid bits, the no-ack bit.
    r.length = static_cast<int>(bits(plain, b0, 7));
    r.pid = static_cast<int>(bits(plain, b0 + 7, 2));
    r.noack = static_cast<int>(bits(plain, b0 + 9, 1));
    for (int i = 0; i < payload_len; i++)
        r.payload.push_back(reverse(static_cast<uint8_t>(bits(plain, b0 + 10 + 8 * i, 8))));
    // The CRC runs over the whitened bits from the address to the payload's end.
    const size_t crc_at = b0 + 10 + 8 * payload_len;
    uint16_t crc = crc_bits(0xB5D2, frame, start * 8, crc_at - start * 8);
    crc ^= crc_xor;
    r.crc_ok = crc == bits(frame, crc_at, 16);
    return r;
}

AirFrame Hs6200Read(const Bytes& frame, int addr_len, int payload_len) {
    AirFrame r;
    // Address, two guard bytes, control, the no-ack bit, the payload, the CRC.
    const size_t total_bits = (addr_len + 2 + 1) * 8 + 1 + payload_len * 8 + 16;
    if (frame.size() != (total_bits + 7) / 8) return r;
    r.addr.resize(addr_len);
    for (int i = 0; i < addr_len; i++) r.addr[addr_len - 1 - i] = frame[i];
    if (frame[addr_len] != r.addr[0] || frame[addr_len + 1] != r.addr[0]) return r;
    const size_t c = addr_len + 2;
    r.length = frame[c] >> 2;
    r.pid = frame[c] & 3;
    r.noack = bit(frame, (c + 1) * 8);
    for (int i = 0; i < payload_len; i++)
        r.payload.push_back(static_cast<uint8_t>(bits(frame, (c + 1) * 8 + 1 + 8 * i, 8) ^ HS[i]));
    // Address CRC state, then control byte, no-ack bit and payload.
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < addr_len; i++) {
        Bytes one = {r.addr[addr_len - 1 - i]};
        crc = crc_bits(crc, one, 0, 8);
    }
    const size_t crc_at = (c + 1) * 8 + 1 + 8 * payload_len;
    crc = crc_bits(crc, frame, c * 8, crc_at - c * 8);
    r.crc_ok = crc == bits(frame, crc_at, 16);
    return r;
}

Bytes Xn297EnhancedAnswer(const Bytes& payload, int length_field, int addr_len) {
    // The stream after the address: 7 length bits, 2 pid bits, the no-ack
    // bit, the payload; whitened from index addr_len on.
    const size_t n = payload.size() + 2;
    Bytes w(n, 0);
    auto put = [&](size_t at, unsigned v, int count) {
        for (int i = 0; i < count; i++)
            if ((v >> (count - 1 - i)) & 1)
                w[(at + i) / 8] = static_cast<uint8_t>(w[(at + i) / 8] | (0x80 >> ((at + i) % 8)));
    };
    put(0, static_cast<unsigned>(length_field) & 0x7F, 7);
    for (size_t i = 0; i < payload.size(); i++) put(10 + 8 * i, reverse(payload[i]), 8);
    for (size_t i = 0; i < n; i++) w[i] ^= XS[addr_len + i];
    return w;
}
