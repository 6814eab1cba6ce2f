// The scripted runner: the script's commands fed to the firmware from its
// idle wait, on the virtual clock.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "emulator/common/script_parse.h"
#include "emulator/common/script_run.h"

// Makes the runner feed `cmds` to the firmware. Relative paths in the script
// are taken from `base_dir`, the directory the runner was started in. Call it
// at power-on: the trace and the chips' answers that come before the first
// wait, press or hold take effect at once, so they see the whole start-up.
void SCRIPT_Install(std::vector<ScriptCommand> cmds, const std::string& base_dir, FILE* out);
