// The GW008 receiver's bind answer: 15 bytes that repeat the transmitter's
// identifier in bytes 0 and 14 and carry the receiver's identifier in byte 13.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t GW008_ANSWER_SIZE = 15;

// The receiver identifier of an answer whose length field (as received) and
// bytes match; -1 for anything else (another length, too few bytes, another
// transmitter).
int GW008_AnswerRxId(std::span<const uint8_t> answer, unsigned length_field, const uint8_t txid[2]);
