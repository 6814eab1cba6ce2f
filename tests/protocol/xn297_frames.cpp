#include "tests/protocol/xn297_frames.h"

namespace {
constexpr uint8_t scramble[35] = {0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88,
                                  0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62, 0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC,
                                  0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};
constexpr uint16_t xorout[28] = {0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2,
                                 0xE0EB, 0x0821, 0xBE07, 0x5F1A, 0xAF15, 0x4F0A, 0xAD24,
                                 0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36, 0x129D,
                                 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};
constexpr uint16_t xorout_scrambled[28] = {0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E,
                                           0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
                                           0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F,
                                           0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};

uint8_t reverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i)) r = static_cast<uint8_t>(r | (0x80 >> i));
    return r;
}
uint8_t whitening(bool on, int i) { return on && i < 35 ? scramble[i] : 0; }
}  // namespace

Xn297Frame DecodeXn297(const Bytes& frame, int addr_len, int payload_len, bool scrambled, bool crc) {
    Xn297Frame f;
    const size_t lead = addr_len == 3 ? 1 : 0;
    const size_t want = lead + addr_len + payload_len + (crc ? 2 : 0);
    if (frame.size() != want) return f;
    f.ok = true;
    for (int i = addr_len - 1; i >= 0; i--) f.addr.push_back(frame[lead + i] ^ whitening(scrambled, i));
    for (int i = 0; i < payload_len; i++)
        f.payload.push_back(reverse(frame[lead + addr_len + i] ^ whitening(scrambled, addr_len + i)));
    if (crc) {
        f.has_crc = true;
        uint16_t c = 0xB5D2;
        for (size_t i = lead; i < lead + addr_len + payload_len; i++) {
            c ^= static_cast<uint16_t>(frame[i] << 8);
            for (int b = 0; b < 8; b++)
                c = (c & 0x8000) ? static_cast<uint16_t>((c << 1) ^ 0x1021) : static_cast<uint16_t>(c << 1);
        }
        const int k = addr_len - 3 + payload_len;
        c ^= scrambled ? xorout_scrambled[k] : xorout[k];
        f.crc_ok = frame[want - 2] == (c >> 8) && frame[want - 1] == (c & 0xFF);
    }
    return f;
}

std::vector<Bytes> Xn297Payloads(const std::vector<Bytes>& packets, int addr_len, int payload_len,
                                 bool scrambled, bool crc) {
    std::vector<Bytes> out;
    for (const auto& p : packets) {
        const Xn297Frame f = DecodeXn297(p, addr_len, payload_len, scrambled, crc);
        out.push_back(f.ok ? f.payload : Bytes{});
    }
    return out;
}

Bytes EncodeXn297Answer(const Bytes& payload, int addr_len, bool scrambled) {
    Bytes raw;
    for (size_t i = 0; i < payload.size(); i++)
        raw.push_back(
            static_cast<uint8_t>(reverse(payload[i]) ^ whitening(scrambled, addr_len + static_cast<int>(i))));
    return raw;
}
