// The standard-mode helicopter the tests of its screens start from, and
// the lookups they read its screens and lines with.
#pragma once

#include <string>
#include <vector>

#include "model/mixer.h"
#include "tests/pages/shipped_copy.h"

namespace pagetest {

inline const std::string kLinear = "curvetype=9point\npoints=-100,-75,-50,-25,0,25,50,75,100\n";

inline std::string Line(const std::string& src, const std::string& dest, const std::string& sw,
                        const std::string& extra) {
    return "[mixer]\nsrc=" + src + "\ndest=" + dest + "\n" + (sw.empty() ? "" : "switch=" + sw + "\n") +
           extra;
}

inline std::string FlightModes(const std::string& src, const std::string& dest, const std::string& extra) {
    return Line(src, dest, "", extra) + Line(src, dest, "FMODE1", extra) + Line(src, dest, "FMODE2", extra);
}

// A standard-mode heli: one line per flight mode on every function, gyro
// gains per MIX position, a pitch hold line on GEAR, 9-point straight curves.
inline std::string HeliBody(int throttle_lines = 3) {
    std::string throttle = Line("THR", "Ch3", "", kLinear);
    if (throttle_lines > 1) throttle += Line("THR", "Ch3", "FMODE1", kLinear);
    if (throttle_lines > 2) throttle += Line("THR", "Ch3", "FMODE2", kLinear);
    return "type=heli\nmixermode=Standard\n"
           "[channel1]\ntemplate=cyclic2\n[channel2]\ntemplate=cyclic1\n"
           "[channel3]\nsafetysw=GEAR1\nsafetyval=-100\ntemplate=complex\n" +
           throttle + "[channel4]\ntemplate=expo_dr\n" + FlightModes("RUD", "Ch4", "") +
           "[channel5]\ntemplate=complex\n" + Line("MIX0", "Ch5", "", "scalar=30\ncurvetype=fixed\n") +
           Line("MIX0", "Ch5", "MIX1", "scalar=50\ncurvetype=fixed\n") +
           Line("MIX0", "Ch5", "MIX2", "scalar=70\ncurvetype=fixed\n") +
           "[channel6]\ntemplate=cyclic3\n"
           "[virtchan1]\ntemplate=expo_dr\n" +
           FlightModes("AIL", "Virt1", "") + "[virtchan2]\ntemplate=expo_dr\n" +
           FlightModes("ELE", "Virt2", "") + "[virtchan3]\ntemplate=complex\n" +
           FlightModes("THR", "Virt3", kLinear) + Line("THR", "Virt3", "!GEAR0", kLinear) +
           "[swash]\ntype=120\n";
}

inline std::string HeliModel(const std::string& body) {
    return "name=Heli\n" + body + "[radio]\nprotocol=None\nnum_channels=8\n";
}

// The screen line that shows `label` (rows at odd positions show on the
// even row above).
inline std::string LineWith(const std::string& screen, const std::string& label) {
    for (int y = 0; y < 26; y++)
        if (ScreenHas(ScreenLine(screen, y), label)) return ScreenLine(screen, y);
    return "";
}

inline std::vector<int> Points(const Mixer& m) {
    return std::vector<int>(m.curve.points, m.curve.points + 9);
}

// Model menu rows in standard mode.
enum MenuRow { SETUP, REVERSE, DREXP, SUBTRIM, TRAVEL, THRO, PITCH, HOLD, GYRO, SWASH, FAILSAFE, SWITCHES };

}  // namespace pagetest
