#include "emulator/host/host_clock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/target.h"
#include "emulator/common/clock_tick.h"

namespace {
timer_t tick_timer;
bool timer_created;

int tick_signal() { return SIGRTMIN; }

void on_tick(int) {
    const int saved = errno;
    ALARMhandler();
    errno = saved;
}
}  // namespace

void HOSTCLOCK_BlockInThisThread(bool block) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, tick_signal());
    pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void HOSTCLOCK_Stop() {
    if (!timer_created) return;
    timer_delete(tick_timer);
    timer_created = false;
}

void CLOCK_Init() {
    CLOCK_ResetState();
    struct sigaction sa = {};
    sa.sa_handler = on_tick;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(tick_signal(), &sa, nullptr);

    // Delivered to this (the main) thread only.
    sigevent sev = {};
    sev.sigev_notify = SIGEV_THREAD_ID;
    sev.sigev_signo = tick_signal();
    sev._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(CLOCK_MONOTONIC, &sev, &tick_timer) != 0) {
        printf("Couldn't start timer\n");
        exit(1);
    }
    timer_created = true;
    itimerspec its = {};
    its.it_value.tv_nsec = 100 * 1000000L;  // the first tick 100 ms after start
    its.it_interval.tv_nsec = 1000000L;
    if (timer_settime(tick_timer, 0, &its, nullptr) != 0) {
        printf("Couldn't start timer\n");
        exit(1);
    }
    HOSTCLOCK_BlockInThisThread(false);
}

uint32_t CLOCK_getms() {
    // Monotonic: a step of the wall clock must not freeze or flood the ticks.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

void CLOCK_WaitForTick() {
    // Every tick is a signal to this thread, which ends the pause.
    pause();
}

void _usleep(uint32_t usec) {
    timespec req = {static_cast<time_t>(usec / 1000000), static_cast<long>(usec % 1000000) * 1000};
    timespec rem;
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}
