/* The yardstick for the emulator's idle cost: a process that does nothing
 * but take a 1 ms timer signal and sleep, as a tick every millisecond would.
 *   cc -O2 -o tick_reference tools/tick_reference.c -lrt && ./tick_reference [SECONDS]
 * Runs SECONDS (default: until SIGTERM), then prints how late the host
 * delivered the signals: the part of the emulator's tick jitter that is the
 * host's own. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t ticks, stop;
static timer_t timer;
static long long start_ns, max_late_ns;
static long late; /* more than half a millisecond after the expiry */

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void on_tick(int sig) {
    (void)sig;
    /* Against the first expiry this signal stands for; the ones merged into
     * it (overruns) are counted after. */
    const long long behind = now_ns() - (start_ns + (ticks + 1) * 1000000LL);
    ticks += 1 + timer_getoverrun(timer);
    if (behind > 500000) late++;
    if (behind > max_late_ns) max_late_ns = behind;
}

static void on_term(int sig) {
    (void)sig;
    stop = 1;
}

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? atol(argv[1]) : 0;
    struct sigaction sa = {0};
    sa.sa_handler = on_tick;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGRTMIN, &sa, NULL);
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, NULL);
    struct sigevent sev = {0};
    sev.sigev_notify = SIGEV_SIGNAL;
    sev.sigev_signo = SIGRTMIN;
    if (timer_create(CLOCK_MONOTONIC, &sev, &timer) != 0) return 1;
    struct itimerspec its = {{0, 1000000L}, {0, 1000000L}};
    start_ns = now_ns();
    if (timer_settime(timer, 0, &its, NULL) != 0) return 1;
    while (!stop && (!seconds || ticks < seconds * 1000)) pause();
    printf("reference: %ld ticks, %ld (%.2f %%) more than half a millisecond late, at most %.3f ms\n",
           (long)ticks, late, 100.0 * late / ticks, max_late_ns / 1e6);
    return 0;
}
