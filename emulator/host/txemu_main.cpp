// txemu: the firmware in a desktop window. It runs in the directory that
// holds filesystem/vevid12a-DOR (or the one given with --root); `--script
// FILE` drives it with a script of txemu-headless's language, in real time;
// `--gamepad FILE` maps a game pad.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/main.h"
#include "emulator/common/tick_stats.h"
#include "emulator/host/pad_thread.h"
#include "emulator/host/script_driver.h"
#include "pages/version.h"

namespace {
void usage(FILE* out) {
    fprintf(out,
            "usage: txemu [--root DIR] [--stats] [--script FILE] [--gamepad FILE]\n"
            "  --root DIR  start in DIR, which holds filesystem/vevid12a-DOR\n"
            "  --stats     at exit, print the tick statistics on standard error\n"
            "  --script FILE  run the commands of FILE (txemu-headless's language)\n"
            "  --gamepad FILE  map the game pad as FILE says (INI, see the README)\n"
            "  --version   print the build string\n"
            "  --help      print this\n");
}
}  // namespace

int main(int argc, char** argv) {
    const char* root = nullptr;
    const char* script = nullptr;
    const char* gamepad_map = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s\n", VolantrixVersion);
            return 0;
        }
        if (strcmp(argv[i], "--stats") == 0) {
            TICKSTATS_AskReport("txemu");
        } else if (strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[++i];
        } else if (strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else if (strcmp(argv[i], "--gamepad") == 0 && i + 1 < argc) {
            gamepad_map = argv[++i];
        } else {
            usage(stderr);
            return 2;
        }
    }
    // The script and the pad's map are read where they were named, before
    // entering --root.
    if (script) SCRIPTHOST_Load(script);
    PAD_Start(gamepad_map);
    if (root && chdir(root) != 0) {
        fprintf(stderr, "txemu: cannot enter %s\n", root);
        return 2;
    }
    firmware_main();
}
