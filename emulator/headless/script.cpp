#include "emulator/headless/script.h"

#include <cstdlib>

#include "app/main.h"
#include "emulator/common/emu_inputs.h"
#include "emulator/headless/headless.h"
#include "hal/clock.h"

namespace {
using Kind = ScriptCommand::Kind;

// After a press is released the firmware runs this long before the next
// command, so that two presses in a row are seen as two; and on until the
// display has been refreshed after the release, so that what the release did
// (a row that opens on release) is on the screen the next command reads.
constexpr uint32_t RELEASE_SETTLE_MS = 20;
constexpr uint8_t REFRESH_BIT = 1u << LOW_PRIORITY;
// Where no 100 ms work runs (USB mode) the wait for it ends after this long.
constexpr uint32_t REFRESH_WAIT_LIMIT_MS = 250;
// A firmware that has not shut down this long after "power off" is stuck.
constexpr uint32_t POWER_OFF_LIMIT_MS = 600000;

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
            budget = POWER_OFF_LIMIT_MS;
            break;
        default: break;
    }
}

void script_idle() {
    // The firmware has just run a pass (or none): a 100 ms request that was
    // pending when time last moved and is now cleared has been served.
    if (awaiting_refresh &&
        ((refresh_due && !(priority_ready.load() & REFRESH_BIT)) || ++refresh_wait > REFRESH_WAIT_LIMIT_MS))
        awaiting_refresh = false;
    if (!awaiting_refresh) refresh_wait = 0;
    while (budget == 0 && !awaiting_refresh) {
        if (pending_release >= 0) {
            EMU_SetButton(pending_release, false);
            pending_release = -1;
            awaiting_refresh = true;
            budget = RELEASE_SETTLE_MS;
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
    refresh_due = (priority_ready.load() & REFRESH_BIT) != 0;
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
    // The trace and the chips' answers before the first wait, press or hold:
    // now, before the firmware starts.
    size_t keep = 0;
    bool leading = true;
    for (size_t i = 0; i < commands.size(); i++) {
        const Kind k = commands[i].kind;
        if (k == Kind::Wait || k == Kind::Press || k == Kind::Hold) leading = false;
        if (leading && SCRIPT_IsPowerOnCommand(commands[i]))
            execute(commands[i]);
        else if (keep++ != i)
            commands[keep - 1] = std::move(commands[i]);
    }
    commands.resize(keep);
}
