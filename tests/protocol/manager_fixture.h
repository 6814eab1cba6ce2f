// A clean manager, model and transmitter per test, and a scripted stand-in
// protocol that records the commands it gets.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "core/records.h"
#include "emulator/common/clock_tick.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"
#include "model/telemetry.h"
#include "protocol/protocol.h"
#include "tests/support/clean_firmware.h"
#include "tests/support/local_protocol_dialogs.h"

namespace manager_test {

struct FakeProtocol {
    // (protocol, command) in the order received.
    static inline std::vector<std::pair<int, ProtoCommand>> log;
    // Answer per command; CMD_CHECK_MODULE per protocol number.
    static inline std::array<intptr_t, 13> answer{};
    static inline std::array<intptr_t, PROTOCOL_COUNT> check{};

    static intptr_t Cmds(ProtoCommand cmd) {
        log.emplace_back(Model.protocol, cmd);
        if (cmd == CMD_CHECK_MODULE) return check[static_cast<size_t>(Model.protocol)];
        return answer[static_cast<size_t>(cmd)];
    }
    static void Reset() {
        log.clear();
        answer.fill(0);
        check.fill(0);
    }
    // The commands that start, stop and bind, in order (queries left out).
    static std::vector<ProtoCommand> Commands() {
        std::vector<ProtoCommand> out;
        for (auto& e : log)
            if (e.second <= CMD_BIND || e.second == CMD_CHECK_MODULE) out.push_back(e.second);
        return out;
    }
};

constexpr uint8_t TIMER_BIT = 1u << TIMER_ENABLE;

inline bool TimerRunning() { return CLOCK_GetState().timer_enable & TIMER_BIT; }

inline uint16_t dummy_cb() { return 1000; }

class Manager : public ::testing::Test {
protected:
    txtest::LocalProtocolDialogs dialogs;

    void SetUp() override {
        HEADLESS_Reset(1000);
        CLOCK_Init();
        txtest::ResetFirmware();
        dialogs.Dismiss();
        // The default hardware: the CYRF6936 with its amplifier.
        Transmitter.module_enable[CYRF6936] = McuPin{PORT_B, 1u << 12};
        Transmitter.module_poweramp = 1u << CYRF6936;
        memset(raw, 0, sizeof(raw));
        Model.num_channels = 8;
        FakeProtocol::Reset();
    }
    void TearDown() override {
        CLOCK_StopTimer();
        PROTOCOL_Reset();
    }
    // Installs the fake in row p and makes p the model's protocol.
    void UseFake(int p) {
        PROTOCOL_SetHandler(p, FakeProtocol::Cmds);
        Model.protocol = p;
    }
    // A channel value as both the mixer's output and its input slot hold it.
    static void SetChannel(int ch, int32_t v) {
        Channels[ch] = v;
        raw[SRC_FIRST_CHANNEL + ch] = v;
    }
    static void FitModule(int m) { Transmitter.module_enable[m] = McuPin{PORT_A, 1u << 3}; }
};

}  // namespace manager_test
