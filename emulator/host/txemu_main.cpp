// txemu: the firmware in a desktop window. It takes no arguments; it runs in
// the directory that holds filesystem/vevid12a-DOR.
#include "core/main.h"

int main() { firmware_main(); }
