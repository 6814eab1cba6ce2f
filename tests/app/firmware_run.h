// The whole firmware on the headless platform in this process, driven by the
// buttons alone: steps run from the firmware's idle wait, so a test can look
// at the screen and the records between them. It starts on a copy of the
// shipped file system, as txemu-headless does.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/main.h"
#include "config/model_config.h"
#include "config/tx_settings.h"
#include "core/buttons.h"
#include "emulator/common/display.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "tests/pages/shipped_copy.h"
#include "tests/support/clean_firmware.h"

namespace pagetest {

// ---- in this process ----------------------------------------------------------
class FirmwareTest : public ::testing::Test {
protected:
    FileSystemCopy files;

    void SetUp() override {
        // A model of its own, so that no protocol binds or waits at start-up;
        // a test may write another one before it runs.
        files.Write("models/model1.ini", "name=Model1\n[radio]\nprotocol=None\n");
        self = this;
        steps.clear();
        screens.clear();
        ids.clear();
        next = 0;
        budget = 0;
        exited = false;
        // A power cycle, as txemu-headless starts: the clock at 0 and every
        // subsystem reset, so no handler of an earlier run stays in the chain;
        // then the defaults the start-up reads the files over.
        HEADLESS_Reset(0);
        txtest::ResetFirmware();
        CONFIG_InitModel();
        CONFIG_InitTx();
        HEADLESS_SetIdle(on_idle);
        HEADLESS_SetExit(on_exit);
    }
    void TearDown() override {
        HEADLESS_SetIdle(nullptr);
        HEADLESS_SetExit(nullptr);
        self = nullptr;
    }

    // ---- building the run ----
    void Wait(uint32_t ms) { steps.push_back({ms, nullptr}); }
    void Do(std::function<void()> fn, uint32_t then_ms = 0) { steps.push_back({then_ms, std::move(fn)}); }
    void Hold(ButtonNumber b) {
        Do([b] { EMU_SetButton(b - 1, true); });
    }
    void Release(ButtonNumber b, uint32_t settle = 20) {
        Do([b] { EMU_SetButton(b - 1, false); }, settle);
    }
    // As the runner's "press": down for `ms`, then 20 ms more after the release.
    void Press(ButtonNumber b, uint32_t ms = 100) {
        Do([b] { EMU_SetButton(b - 1, true); }, ms);
        Release(b);
    }
    void Press(std::initializer_list<ButtonNumber> bs) {
        for (ButtonNumber b : bs) Press(b);
    }
    void LongPress(ButtonNumber b) { Press(b, 700); }
    // Lets the 100 ms work draw, then keeps the screen text.
    void Shot() {
        Wait(120);
        Do([this] { screens.push_back(DISPLAY_Text()); });
    }
    // Start-up through the welcome screen to the main page.
    void Boot() { Wait(4500); }
    void PowerOff() {
        Do([] { EMU_SetPowerDown(); }, 600000);
    }

    // Runs the firmware through every step; true when it shut down itself.
    bool Run() {
        if (setjmp(jump) == 0) firmware_main();
        return exited;
    }

    const std::string& LastScreen() const {
        static const std::string none;
        return screens.empty() ? none : screens.back();
    }

    std::vector<std::string> screens;
    std::vector<int> ids;  // whatever a test notes between steps

private:
    struct Step {
        uint32_t wait;
        std::function<void()> fn;
    };
    std::vector<Step> steps;
    size_t next;
    uint32_t budget;
    bool exited;
    std::jmp_buf jump;
    static inline FirmwareTest* self;

    static void on_idle() {
        FirmwareTest& t = *self;
        while (t.budget == 0) {
            if (t.next >= t.steps.size()) std::longjmp(t.jump, 2);
            Step& s = t.steps[t.next++];
            if (s.fn) s.fn();
            t.budget = s.wait;
        }
        t.budget--;
        HEADLESS_Advance(1);
    }
    static void on_exit(int) {
        self->exited = true;
        std::longjmp(self->jump, 1);
    }
};

// Repeated presses and values noted on the way, for the editing screens.
class ScreenTest : public FirmwareTest {
protected:
    void Repeat(ButtonNumber b, int n) {
        for (int i = 0; i < n; i++) Press(b);
    }
    // Keeps fn's answer in `ids` at this point of the run.
    void Note(std::function<int()> fn) {
        Do([this, fn] { ids.push_back(fn()); });
    }
};

}  // namespace pagetest
