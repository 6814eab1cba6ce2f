// The screen text as txemu-headless prints it and DISPLAY_Text gives it:
// 26 lines, the default font taking two cells a character.
#pragma once

#include <sstream>
#include <string>

namespace txtest {

// "Model setup" as the default font shows it: a blank after every character.
inline std::string Spaced(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        out += ' ';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

inline bool ScreenHas(const std::string& screen, const std::string& text) {
    return screen.find(Spaced(text)) != std::string::npos;
}

// Line y (0-25) of a screen text.
inline std::string ScreenLine(const std::string& screen, int y) {
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; i <= y && std::getline(in, line); i++) {
    }
    return line;
}

}  // namespace txtest
