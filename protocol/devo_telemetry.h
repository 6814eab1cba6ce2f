// The DEVO receivers' telemetry packets: the whitening shared with the sent
// packets and the decoder that stores what they carry in `Telemetry`.
#pragma once

#include <cstdint>
#include <span>

constexpr int DEVO_PACKET_SIZE = 16;
using DevoPacket = std::span<uint8_t, DEVO_PACKET_SIZE>;

// XORs bytes 1..15 with identifier bytes 0..3 in turn; its own inverse.
void DEVO_Whiten(DevoPacket packet, const uint8_t* mfg_id);

// How a receiver writes its GPS coordinates: degrees, minutes and
// ten-thousandths of a minute (option "On"), or decimal degrees ("X350").
enum class DevoGpsFormat : uint8_t { DegreesMinutes, DecimalDegrees };

// De-whitens a received packet in place, then, when it is a telemetry packet
// (type '0'..'?') of transmitter `fixed_id` (low 24 bits), stores its values and
// marks them updated. Answers true when the packet passed both checks.
bool DEVO_ParseTelemetry(DevoPacket packet, const uint8_t* mfg_id, uint32_t fixed_id, DevoGpsFormat format);

// The text conversions of the decoder (exposed for tests): `len` characters
// as decimal digits, no sign, no checks; and a decimal number of at most 7
// characters where a '.' scales by 1000 and up to three decimals follow.
int64_t DEVO_TextToInt(const uint8_t* text, int len);
int64_t DEVO_FloatToInt(const uint8_t* text);
