#include "emulator/host/pad_thread.h"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "emulator/common/gamepad_map.h"
#include "emulator/host/pad_poll.h"

namespace {
void report(const char* path, const GamepadMapResult& r) {
    if (r.status < 0)
        fprintf(stderr, "txemu: gamepad map %s: cannot read it (%s); using the default mapping\n", path,
                r.why);
    else if (r.ignored)
        fprintf(stderr, "txemu: gamepad map %s: %d line%s ignored, the first is line %d: %s\n", path,
                r.ignored, r.ignored == 1 ? "" : "s", r.status, r.why);
}

void watch(int wait_ms) {
    // Controls are atomics the 5 ms mixer run reads; writing them from here
    // needs nothing more.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        wait_ms = PADPOLL_Step();
    }
}
}  // namespace

void PAD_Start(const char* map_path) {
    GamepadMap map = GAMEPAD_DefaultMap();
    // Read now, before the firmware enters its own directory.
    if (map_path) report(map_path, GAMEPAD_ReadMap(map_path, map));
    // The first look here, so what it says comes before the firmware starts
    // (and before the sound set-up hides standard error for a moment).
    if (!PADPOLL_Init(map)) return;
    const int wait_ms = PADPOLL_Step();
    // Signals stay with the main thread: the thread starts with all blocked.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::thread(watch, wait_ms).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}
