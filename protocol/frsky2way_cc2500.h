// The FrSky D8 two-way protocol ("Frsky") on the CC2500, with hub telemetry.
#pragma once

#include <cstdint>
#include <span>

enum Frsky2wayOption : int {
    FRSKY2WAY_OPT_TELEMETRY = 0,  // "On", "Off"
    FRSKY2WAY_OPT_FINE = 1,
    FRSKY2WAY_OPT_COARSE = 2,
    FRSKY2WAY_OPT_AD2GAIN = 3,
    FRSKY2WAY_OPT_RSSICHAN = 4,  // "None", "LastChan"
};

// Checks one received packet (length byte, identifier, payload, the chip's
// signal strength and CRC-OK/quality bytes) and decodes it into telemetry;
// false when it is not accepted. Exposed for tests and the fuzz target.
bool FRSKY2WAY_ParseTelemetry(std::span<const uint8_t> p);
