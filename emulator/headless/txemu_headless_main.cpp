// txemu-headless: runs the unchanged firmware on the virtual clock from a
// script (a file given as argument, or standard input).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/main.h"
#include "emulator/common/tick_stats.h"
#include "emulator/headless/headless.h"
#include "emulator/headless/script.h"
#include "protocol/firmware_reset.h"

namespace {
int usage() {
    fprintf(stderr, "usage: txemu-headless [--root DIR] [--stats] [SCRIPT]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    const char* root = nullptr;
    const char* script_path = nullptr;
    for (int i = 1; i < argc; i++) {
        // A trailing --root without a directory fails this test and ends in usage() as an unknown
        // option. A lone "-" has no second character, so it passes as the script path and means
        // standard input.
        if (strcmp(argv[i], "--root") == 0 && i + 1 < argc)
            root = argv[++i];
        else if (strcmp(argv[i], "--stats") == 0)
            TICKSTATS_AskReport("txemu-headless");
        else if (argv[i][0] == '-' && argv[i][1])
            return usage();
        else if (!script_path)
            script_path = argv[i];
        else
            return usage();
    }
    std::vector<ScriptCommand> cmds;
    std::string error;
    const bool from_file = script_path && strcmp(script_path, "-") != 0;
    if (!(from_file ? SCRIPT_ReadFile(script_path, cmds, error) : SCRIPT_Parse(stdin, cmds, error))) {
        fprintf(stderr, "txemu-headless: %s\n", error.c_str());
        return 2;
    }

    // Taken before the chdir below, so relative paths in the script still start from the directory
    // the runner was launched in.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 2;
    if (root && chdir(root) != 0) {
        fprintf(stderr, "txemu-headless: cannot enter %s\n", root);
        return 2;
    }
    HEADLESS_Reset(0);
    // Power-on, whatever the process did before the firmware starts.
    FIRMWARE_Reset();
    // Comes after HEADLESS_Reset, which puts the clock and controls at their start, and before
    // firmware_main, whose idle waits feed the commands. When they run out, the idle hook ends the
    // process with status 0.
    SCRIPT_Install(std::move(cmds), cwd, stdout);
    firmware_main();
}
