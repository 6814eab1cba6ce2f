// A clean set of controls for the game-pad tests, and mapping files written
// to a directory of their own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/gamepad_map.h"
#include "tests/support/clean_firmware.h"

namespace padtest {

// Input numbers by the read-outs' names of the four sticks.
inline constexpr int RIGHT_H = 1, LEFT_V = 2, RIGHT_V = 3, LEFT_H = 4, AUX4 = 5, AUX5 = 6, AUX6 = 7;
inline constexpr int BIT_ENTER = 16, BIT_EXIT = 17, BIT_UP = 15, BIT_TRIMLV_PLUS = 1;

constexpr uint32_t pad_bit(PadButton b) { return 1u << static_cast<int>(b); }

class Controls : public txtest::CleanFirmware {
protected:
    void SetUp() override {
        CleanFirmware::SetUp();  // the controls too
        Transmitter.mode = 2;
        set_stick_positions();
        char tmpl[] = "/tmp/txemu-pad-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        EMU_ResetInputs();
        std::filesystem::remove_all(dir);
    }
    std::string write_map(const std::string& text) {
        const std::string path = dir + "/pad.ini";
        std::ofstream(path) << text;
        return path;
    }
    // Which position a switch is in, read back through its inputs.
    static int position(int first_input, int positions) {
        for (int p = 0; p < positions; p++)
            if (CHAN_ReadInput(first_input + p) > 0) return p;
        return -1;
    }
    std::string dir;
};

}  // namespace padtest
