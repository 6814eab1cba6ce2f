// txemu: the firmware in a desktop window. It runs in the directory that
// holds filesystem/vevid12a-DOR; `--script FILE` drives it with a script of
// txemu-headless's language, in real time.
#include <cstdio>
#include <cstring>

#include "core/main.h"
#include "emulator/host/script_driver.h"

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--script") == 0) {
        SCRIPTHOST_Load(argv[2]);
    } else if (argc != 1) {
        fprintf(stderr, "usage: txemu [--script FILE]\n");
        return 2;
    }
    firmware_main();
}
