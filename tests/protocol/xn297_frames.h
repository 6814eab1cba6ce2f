// Reading XN297 frames back out of the bus log, and building received
// answers, from the air format as the chip documents it (preamble, address
// last byte first, bit-reversed and whitened payload, CRC-16 0x1021 from
// 0xB5D2 with the final XOR by address and payload length). Written apart from
// the driver so protocol tests check it rather than repeat it; the normal
// frame is read by air_frames.h's reader.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/protocol/harness.h"

struct Xn297Frame {
    Bytes addr;     // as the protocol gave it to XN297_SetTXAddr
    Bytes payload;  // as the protocol built it
    bool has_crc = false;
    bool crc_ok = false;
    bool ok = false;  // the frame had the expected length
};

// Decodes one W_TX_PAYLOAD frame of `payload_len` payload bytes.
Xn297Frame DecodeXn297(const Bytes& frame, int addr_len, int payload_len, bool scrambled, bool crc);
// The payloads of every decoded frame in `packets`.
std::vector<Bytes> Xn297Payloads(const std::vector<Bytes>& packets, int addr_len, int payload_len,
                                 bool scrambled, bool crc);
// The raw bytes a receive-payload read must answer so that XN297_ReadPayload
// decodes them as `payload`.
Bytes EncodeXn297Answer(const Bytes& payload, int addr_len, bool scrambled);
