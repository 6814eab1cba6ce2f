// FrSky X ("FrskyX") on the CC2500: 16 channels, formats FCC and EU, S.Port
// telemetry.
#pragma once

#include <cstdint>
#include <span>

enum FrskyxOption : int {
    FRSKYX_OPT_FAILSAFE = 0,  // "Hold", "NoPulse", "RX"
    FRSKYX_OPT_AD2GAIN = 1,
    FRSKYX_OPT_FINE = 2,
    FRSKYX_OPT_FORMAT = 3,    // "FCC", "EU"
    FRSKYX_OPT_RSSICHAN = 4,  // "None", "LastChan"
};
enum FrskyxFailsafe : int16_t { FRSKYX_FS_HOLD = 0, FRSKYX_FS_NOPULSE = 1, FRSKYX_FS_RX = 2 };

// The FrSky CRC: initial 0, crc = (crc << 8) ^ T[(crc >> 8) ^ byte] over the
// bit-reflected CRC-CCITT table.
uint16_t FRSKYX_Crc(std::span<const uint8_t> data);

// Checks one received telemetry packet and decodes it: the link values, the
// sequence numbers, S.Port bytes in order (one packet held back when it comes
// early). False when it is not accepted. Exposed for tests.
bool FRSKYX_CheckTelemetry(std::span<const uint8_t> p);
