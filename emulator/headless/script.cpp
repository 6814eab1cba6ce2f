#include "emulator/headless/script.h"

#include <cstdlib>

#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"

namespace {
using Kind = ScriptCommand::Kind;

std::vector<ScriptCommand> commands;
size_t pc;
uint32_t budget;
int pending_release = -1;
// A release waits for the display: the 100 ms work (which ends with the
// screen refresh) must have run in a pass after the release was made.
bool awaiting_refresh;
bool refresh_due;       // the tick had asked for the 100 ms work when we last advanced
uint32_t refresh_wait;  // ms waited for it so far
bool powering_off;

void execute(const ScriptCommand& c) {
    if (SCRIPTRUN_Common(c)) return;
    switch (c.kind) {
        case Kind::Wait: budget = c.value; break;
        case Kind::Press:
            EMU_SetButton(c.target, true);
            pending_release = c.target;
            budget = c.value;
            break;
        case Kind::Hold: EMU_SetButton(c.target, true); break;
        case Kind::Release:
            EMU_SetButton(c.target, false);
            awaiting_refresh = true;
            break;
        case Kind::PowerOff:
            EMU_SetPowerDown();
            powering_off = true;
            budget = SCRIPT_POWER_OFF_LIMIT_MS;
            break;
        default: break;
    }
}

void script_idle() {
    // The firmware has just run a pass (or none): a 100 ms request that was
    // pending when time last moved and is now cleared has been served.
    if (awaiting_refresh && ((refresh_due && !(priority_ready.load() & SCRIPT_REFRESH_BIT)) ||
                             ++refresh_wait > SCRIPT_REFRESH_WAIT_LIMIT_MS))
        awaiting_refresh = false;
    if (!awaiting_refresh) refresh_wait = 0;
    while (budget == 0 && !awaiting_refresh) {
        if (pending_release >= 0) {
            EMU_SetButton(pending_release, false);
            pending_release = -1;
            awaiting_refresh = true;
            budget = SCRIPT_RELEASE_SETTLE_MS;
            break;
        }
        if (powering_off) {
            fprintf(stderr, "txemu-headless: the firmware did not shut down after power off\n");
            SCRIPTRUN_CloseOutputs();
            std::_Exit(3);
        }
        if (pc >= commands.size()) {
            // The end of the script: stop without saving anything.
            SCRIPTRUN_CloseOutputs();
            std::_Exit(0);
        }
        execute(commands[pc++]);
    }
    if (budget) budget--;
    HEADLESS_Advance(1);
    refresh_due = (priority_ready.load() & SCRIPT_REFRESH_BIT) != 0;
}

void on_exit(int) { SCRIPTRUN_CloseOutputs(); }
}  // namespace

void SCRIPT_Install(std::vector<ScriptCommand> cmds, const std::string& base_dir, FILE* out) {
    commands = std::move(cmds);
    pc = 0;
    budget = 0;
    pending_release = -1;
    awaiting_refresh = false;
    refresh_due = false;
    refresh_wait = 0;
    powering_off = false;
    SCRIPTRUN_Init("txemu-headless", base_dir, out);
    HEADLESS_SetIdle(script_idle);
    HEADLESS_SetExit(on_exit);
    // Before the firmware starts.
    SCRIPTRUN_PowerOnCommands(commands);
}
