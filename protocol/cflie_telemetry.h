// What the CRTP quadcopters send back in their acknowledgement payloads: the
// log table entries asked for while a log block is set up, the log block's
// data, and the link-quality answers of an empty link packet; DSM-kind
// values. Decoded apart from the chip so a buffer can be fed in.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t CFLIE_MAX_PAYLOAD = 32;

// An empty link answer (first byte 0xF3 or 0xF7).
bool CFLIE_IsEmptyLink(std::span<const uint8_t> answer);

// The log variables the telemetry is built from.
enum class CflieLogVar : uint8_t { None, Vbat, ExtVbat, Rssi };

// One log table item (0x50 0x00 id type group\0 name\0): which of the sought
// variables it names, if any. The names are searched only within `answer`: an
// item whose names are not terminated there names nothing.
CflieLogVar CFLIE_TocItem(std::span<const uint8_t> answer);

// A log block data answer (0x52 0x01 ...): battery (value 8) and receiver
// (value 7) voltages in tenths of their millivolts, signal (value 1). Fields
// beyond the answer's end are left alone.
void CFLIE_LogTelemetry(std::span<const uint8_t> answer);

// An empty link answer carrying the link quality (byte 1 = 1, signal in byte
// 2) and, with byte 3 = 2, a 32-bit battery value at bytes 4-7.
void CFLIE_AckTelemetry(std::span<const uint8_t> answer);
