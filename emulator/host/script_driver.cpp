#include "emulator/host/script_driver.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emulator/common/display.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/common/script_run.h"
#include "emulator/host/host_clock.h"
#include "hal/clock.h"
#include "hal/power.h"

namespace {
using Kind = ScriptCommand::Kind;

// While something is waited for, the idle wait looks again this often.
constexpr unsigned POLL_MS = 2;

bool loaded;
bool started;
std::vector<ScriptCommand> commands;
size_t pc;
uint32_t until;  // wall ms the current command waits for
int pending_release = -1;
bool awaiting_refresh;
uint32_t refresh_since;
bool refresh_pass;  // a pass that runs the 100 ms work has started since the release
bool powering_off;

bool reached(uint32_t now, uint32_t t) { return static_cast<int32_t>(now - t) >= 0; }

void run(const ScriptCommand& c, uint32_t now) {
    // The tick runs the bus and the protocol: no tick while a command changes
    // what they read.
    HOSTCLOCK_BlockInThisThread(true);
    const bool common = SCRIPTRUN_Common(c);
    HOSTCLOCK_BlockInThisThread(false);
    if (common) return;
    switch (c.kind) {
        case Kind::Wait: until = now + static_cast<uint32_t>(c.value); break;
        case Kind::Press:
            EMU_SetButton(c.target, true);
            pending_release = c.target;
            until = now + static_cast<uint32_t>(c.value);
            break;
        case Kind::Hold: EMU_SetButton(c.target, true); break;
        case Kind::Release:
            EMU_SetButton(c.target, false);
            awaiting_refresh = true;
            refresh_since = now;
            refresh_pass = false;
            break;
        case Kind::PowerOff:
            EMU_SetPowerDown();
            powering_off = true;
            until = now + SCRIPT_POWER_OFF_LIMIT_MS;
            break;
        default: break;
    }
}
}  // namespace

void SCRIPTHOST_Load(const char* path) {
    std::string error;
    if (!SCRIPT_ReadFile(path, commands, error)) {
        fprintf(stderr, "txemu: %s\n", error.c_str());
        exit(2);
    }
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) exit(2);
    SCRIPTRUN_Init("txemu", cwd, stdout);
    SCRIPT_SetDisplayHooks(DISPLAY_WriteText, DISPLAY_WritePng);
    SCRIPTRUN_PowerOnCommands(commands);
    pc = 0;
    loaded = true;
}

void SCRIPTHOST_PassStarts() {
    if (awaiting_refresh && (priority_ready.load() & SCRIPT_REFRESH_BIT)) refresh_pass = true;
}

unsigned SCRIPTHOST_Idle(unsigned limit) {
    if (!loaded) return limit;
    const uint32_t now = CLOCK_getms();
    if (!started) {
        // The first idle wait, after start-up: the script's clock starts.
        started = true;
        until = now;
    }
    // The pass noted at its start has ended: what the release did is drawn.
    if (awaiting_refresh && (refresh_pass || reached(now, refresh_since + SCRIPT_REFRESH_WAIT_LIMIT_MS)))
        awaiting_refresh = false;
    while (reached(now, until) && !awaiting_refresh) {
        if (pending_release >= 0) {
            EMU_SetButton(pending_release, false);
            pending_release = -1;
            awaiting_refresh = true;
            refresh_since = now;
            refresh_pass = false;
            until = now + SCRIPT_RELEASE_SETTLE_MS;
            break;
        }
        if (powering_off) {
            fprintf(stderr, "txemu: the firmware did not shut down after power off\n");
            SCRIPTRUN_CloseOutputs();
            PWR_Shutdown(3);
        }
        if (pc >= commands.size()) {
            // The end of the script: stop without saving anything.
            SCRIPTRUN_CloseOutputs();
            PWR_Shutdown(0);
        }
        run(commands[pc++], now);
    }
    if (awaiting_refresh) return POLL_MS;
    const int32_t left = static_cast<int32_t>(until - now);
    if (left <= 0) return POLL_MS;
    return static_cast<unsigned>(left) < limit ? static_cast<unsigned>(left) : limit;
}
