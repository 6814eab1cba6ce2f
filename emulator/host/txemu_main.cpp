// txemu: the firmware in a desktop window. It runs in the directory that
// holds filesystem/vevid12a-DOR; `--gamepad FILE` maps a game pad.
#include <cstdio>
#include <cstring>

#include "core/main.h"
#include "emulator/host/pad_thread.h"

int main(int argc, char** argv) {
    const char* gamepad_map = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--gamepad") == 0 && i + 1 < argc) {
            gamepad_map = argv[++i];
        } else {
            fprintf(stderr, "usage: txemu [--gamepad FILE]\n");
            return 2;
        }
    }
    PAD_Start(gamepad_map);
    firmware_main();
}
