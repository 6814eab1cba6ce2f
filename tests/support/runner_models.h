// Models and screen helpers for runs that receive telemetry: a DSMX and an
// AFHDS-2A model that start without a bind or a safety dialog, the way to
// the telemetry monitor, and the screen text read back.
#pragma once

#include <string>

namespace txtest::models {

// DSMX, 7 channels, telemetry on; the throttle (its channel 1) from the stick.
inline std::string DsmModel() {
    return "name=DSM test\nmixermode=Advanced\n[radio]\nprotocol=DSMX\nnum_channels=7\nfixed_id=123456\n"
           "tx_power=150mW\n\n[protocol_opts]\nTelemetry=On\n\n[channel1]\n[mixer]\nsrc=THR\ndest=Ch1\n\n";
}

// AFHDS-2A (FrSky-kind telemetry, always on), its throttle on channel 3.
inline std::string Afhds2aModel() {
    return "name=AFHDS "
           "test\nmixermode=Advanced\n[radio]\nprotocol=AFHDS-2A\nnum_channels=8\nfixed_id=123456\n"
           "tx_power=150mW\n\n[channel3]\n[mixer]\nsrc=THR\ndest=Ch3\n\n";
}

// From power-on past the welcome screen, through the transmitter menu to
// the telemetry monitor (about 4.9 s).
inline const char* const kToTelemetryMonitor =
    "wait 4000\npress Enter\nwait 300\npress Down\npress Enter\nwait 300\npress Down\npress Down\n"
    "press Enter\nwait 300\n";

// A line without its blanks and without the marker of values not updated
// lately, so that the texts of a row read as one word.
inline std::string Compact(const std::string& line) {
    std::string s = line;
    for (size_t at; (at = s.find("\xE2\x96\xB6")) != std::string::npos;) s.erase(at, 3);
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}
}  // namespace txtest::models
