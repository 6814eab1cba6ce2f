/*
 * Turns logged frames back into address, payload and CRC verdict through Xn297Read, and codes
 * payloads the other way for answers the driver will read.
 */
#include "tests/protocol/xn297_frames.h"

#include "tests/protocol/air_frames.h"
#include "tests/protocol/xn297_expect.h"

namespace {
using xn297_expect::reverse;
using xn297_expect::scramble;

uint8_t whitening(bool on, int i) { return on && i < 35 ? scramble[i] : 0; }
}  // namespace

Xn297Frame DecodeXn297(const Bytes& frame, int addr_len, int payload_len, bool scrambled, bool crc) {
    Xn297Frame f;
    // With a 3-byte address one more byte precedes it: 8 payload bytes and a CRC then make 1 + 3 +
    // 8 + 2 = 14 bytes.
    const size_t lead = addr_len == 3 ? 1 : 0;
    if (frame.size() != lead + addr_len + payload_len + (crc ? 2 : 0)) return f;
    // The reader of the normal frame wants the CRC bytes; a frame without
    // them gets two that are not checked.
    Bytes full = frame;
    if (!crc) full.insert(full.end(), 2, 0);
    const AirFrame a = Xn297Read(full, addr_len, payload_len, scrambled);
    f.ok = true;
    f.addr = a.addr;
    f.payload = a.payload;
    f.has_crc = crc;
    f.crc_ok = crc && a.crc_ok;
    return f;
}

std::vector<Bytes> Xn297Payloads(const std::vector<Bytes>& packets, int addr_len, int payload_len,
                                 bool scrambled, bool crc) {
    std::vector<Bytes> out;
    for (const auto& p : packets) {
        const Xn297Frame f = DecodeXn297(p, addr_len, payload_len, scrambled, crc);
        // A frame of the wrong length leaves an empty entry, so out[i] still belongs to
        // packets[i].
        out.push_back(f.ok ? f.payload : Bytes{});
    }
    return out;
}

Bytes EncodeXn297Answer(const Bytes& payload, int addr_len, bool scrambled) {
    Bytes raw;
    // The whitening index runs on from the address, so payload byte 0 uses scramble[addr_len].
    for (size_t i = 0; i < payload.size(); i++)
        raw.push_back(
            static_cast<uint8_t>(reverse(payload[i]) ^ whitening(scrambled, addr_len + static_cast<int>(i))));
    return raw;
}
