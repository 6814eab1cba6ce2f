// Test-side readers of the XN297 and HS6200 air formats, written from the
// chips' frame layouts (not from the driver): they take a frame as the
// nRF24L01 was handed it and give back the address, the control fields, the
// payload and whether the CRC matches; and the encoder of an enhanced-mode
// answer as the chip's receive FIFO presents it.
#pragma once

#include <cstdint>

#include "tests/protocol/harness.h"

struct AirFrame {
    Bytes addr;  // as the protocol gave it, byte 0 first
    Bytes payload;
    int length = -1;  // enhanced / HS6200 length field
    int pid = -1;
    int noack = -1;
    bool crc_ok = false;
};

// XN297 frame with an address of addr_len bytes and payload_len payload
// bytes (whitening on unless told), CRC last.
AirFrame Xn297Read(const Bytes& frame, int addr_len, int payload_len, bool whitened = true);
// XN297 enhanced-mode frame; crc_xor is the protocol's constant.
AirFrame Xn297EnhancedRead(const Bytes& frame, int addr_len, int payload_len, uint16_t crc_xor);
// HS6200 frame (CRC on).
AirFrame Hs6200Read(const Bytes& frame, int addr_len, int payload_len);
// What the nRF24L01 reads out of its FIFO for an enhanced-mode answer with
// this length field and payload, the address already matched (len + 2 bytes).
Bytes Xn297EnhancedAnswer(const Bytes& payload, int length_field, int addr_len);
