// The iNAV receivers' side of the link: the whitening both directions use,
// and the telemetry frames their acknowledgement payloads carry (GPS,
// attitude, status), as DSM-kind values and the GPS fields. Decoded apart
// from the chip so a buffer can be fed in.
#pragma once

#include <cstdint>
#include <span>

constexpr uint8_t INAV_MAX_PAYLOAD = 32;

// Whitens (or, being its own inverse, de-whitens) a buffer in place.
void INAV_Whiten(std::span<uint8_t> buf);

// Decodes the frame in a de-whitened payload by its letter at byte 2: 'G'
// GPS, 'A' attitude and heading, 'S' status. A frame whose fields run past
// the end of `payload` changes nothing; so do other letters.
void INAV_UpdateTelemetry(std::span<const uint8_t> payload);
