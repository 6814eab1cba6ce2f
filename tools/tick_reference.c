/* The yardstick for the emulator's idle cost: a process that does nothing
 * but take a 1 ms timer signal and sleep, as a tick every millisecond would.
 *   cc -O2 -o tick_reference tools/tick_reference.c -lrt && ./tick_reference [SECONDS]
 * Runs SECONDS (default: until killed). */
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t ticks;

static void on_tick(int sig) {
    (void)sig;
    ticks++;
}

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? atol(argv[1]) : 0;
    struct sigaction sa = {0};
    sa.sa_handler = on_tick;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGRTMIN, &sa, NULL);
    struct sigevent sev = {0};
    sev.sigev_notify = SIGEV_SIGNAL;
    sev.sigev_signo = SIGRTMIN;
    timer_t timer;
    if (timer_create(CLOCK_MONOTONIC, &sev, &timer) != 0) return 1;
    struct itimerspec its = {{0, 1000000L}, {0, 1000000L}};
    if (timer_settime(timer, 0, &its, NULL) != 0) return 1;
    while (!seconds || ticks < seconds * 1000) pause();
    return 0;
}
