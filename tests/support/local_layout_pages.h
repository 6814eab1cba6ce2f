// The page names a quick page may open, answered by the test itself, so the
// settings-file tests read and write layouts without the pages above them.
// The pages the tests name sit at their numbers in the firmware's page table
// (tests/pages checks that they still do); the others read as "None".
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "config/model_layout.h"

namespace txtest {

inline constexpr int kLocalPageCount = 30;
inline constexpr std::array<std::pair<int, const char*>, 5> kLocalPageNames = {{
    {13, "Mixer"},
    {14, "Model setup"},
    {15, "Timers"},
    {23, "Telemetry monitor"},
    {24, "Channel monitor"},
}};

inline const char* LocalPageName(int id) {
    for (const auto& [n, name] : kLocalPageNames)
        if (n == id) return name;
    return "None";
}

inline constexpr LayoutPages kLocalLayoutPages = {[] { return kLocalPageCount; }, LocalPageName};

}  // namespace txtest
