// A clean model and mixer for every test: the model defaults a model load
// starts from, stick mode 1, all inputs centred, the clock at 0.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/records.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "model/mixer.h"
#include "model/model_defaults.h"
#include "tests/support/clean_firmware.h"

// One mixer line as a table row.
struct Line {
    uint8_t dest;
    uint8_t src;
    uint8_t mux = MUX_REPLACE;
    int8_t scalar = 100;
    int8_t offset = 0;
    uint8_t sw = 0;
    uint8_t curve = CURVE_NONE;
    std::vector<int8_t> points = {};
    bool usetrim = false;
    bool smooth = false;
};

inline Mixer make_line(const Line& l) {
    Mixer m{};
    m.dest = l.dest;
    m.src = l.src;
    m.flags = static_cast<uint8_t>(l.mux | (l.usetrim ? MIXER_USETRIM : 0));
    m.scalar = l.scalar;
    m.offset = l.offset;
    m.sw = l.sw;
    m.curve.type = l.curve;
    m.curve.smooth = l.smooth;
    for (size_t i = 0; i < l.points.size() && i < MAX_POINTS; i++) m.curve.points[i] = l.points[i];
    return m;
}

// Puts the lines into the model as a model file would (each used slot gets
// the complex template, which keeps the use-trim flag as given), then
// compacts and orders them as a model load does.
inline void load_lines(const std::vector<Line>& lines) {
    int n = 0;
    for (const Line& l : lines) {
        Model.mixers[n++] = make_line(l);
        if (Model.templates[l.dest] == MIXERTEMPLATE_NONE) Model.templates[l.dest] = MIXERTEMPLATE_COMPLEX;
    }
    ASSERT_EQ(MIXER_SetMixers(nullptr, 0), 1);
}

// Source numbers by name.
constexpr uint8_t AIL = 1, ELE = 2, THR = 3, RUD = 4, AUX4 = 5, AUX5 = 6, AUX6 = 7, AUX7 = 8;
constexpr uint8_t RUD_DR0 = 9, RUD_DR1 = 10, ELE_DR0 = 11, ELE_DR1 = 12, AIL_DR0 = 13, AIL_DR1 = 14;
constexpr uint8_t GEAR0 = 15, GEAR1 = 16, MIX0 = 17, MIX1 = 18, MIX2 = 19, FMODE0 = 20, FMODE1 = 21,
                  FMODE2 = 22;
constexpr uint8_t CH1 = 23, VIRT1 = 39, PPM1 = 49;
constexpr uint8_t INV(uint8_t s) { return static_cast<uint8_t>(s | SRC_INVERT); }
constexpr uint8_t VSLOT(int v) { return static_cast<uint8_t>(NUM_OUT_CHANNELS + v - 1); }  // Virt v

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        HEADLESS_Reset(0);
        txtest::ResetModelFloor();
        Transmitter.mode = 1;
        Transmitter.volume = 10;
        MODEL_SetDefaults();
        for (int i = 1; i <= EMU_NUM_ANALOG; i++) EMU_SetAnalog(i, 0);
        for (int s = 0; s < static_cast<int>(EmuSwitch::COUNT); s++)
            EMU_SetSwitch(static_cast<EmuSwitch>(s), 0);
    }
    void TearDown() override { MIXER_SetToneOutput(nullptr); }

    static void cycles(int n) {
        for (int i = 0; i < n; i++) MIXER_CalcChannels();
    }
};
