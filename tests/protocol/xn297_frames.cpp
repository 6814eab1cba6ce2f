#include "tests/protocol/xn297_frames.h"

#include "tests/protocol/xn297_expect.h"

namespace {
using xn297_expect::reverse;
using xn297_expect::scramble;
using xn297_expect::xorout;
using xn297_expect::xorout_scrambled;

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
