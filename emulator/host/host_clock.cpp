#include "emulator/host/host_clock.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "emulator/common/clock_tick.h"
#include "emulator/common/tick_stats.h"
#include "emulator/common/tick_wake.h"
#include "hal/clock.h"

namespace {
timer_t tick_timer;
bool timer_created;

int tick_signal() { return SIGRTMIN; }

// Just past the start of the millisecond a deadline names. An absolute timer
// never fires early, so every delay the host adds is late; CLOCK_getms
// truncates, so a tick reads the deadline's millisecond for any delay up to
// the rest of it (0.9 ms; half a millisecond in, a tenth of the wake-ups a
// loaded host delays crossed into the next millisecond).
constexpr long PHASE_NS = 100000;

uint64_t monotonic_ms(const timespec& ts) {
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t monotonic_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The monotonic time the timer is armed for, in microseconds, and the
// millisecond a tick then reads.
std::atomic<uint64_t> armed_us;
std::atomic<uint32_t> armed_ms;

void on_tick(int) {
    const int saved = errno;
    const uint64_t now = monotonic_us();
    const uint64_t due = armed_us.load();
    TICKSTATS_Delivery(now > due ? now - due : 0, CLOCK_getms() != armed_ms.load());
    TICKWAKE_Fire();
    errno = saved;
}

// The absolute monotonic time of millisecond `ms` (a CLOCK_getms value) plus
// the phase.
timespec wake_time(uint32_t ms) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t now_ms = monotonic_ms(now);
    const uint64_t target =
        now_ms + static_cast<int64_t>(static_cast<int32_t>(ms - static_cast<uint32_t>(now_ms)));
    return timespec{static_cast<time_t>(target / 1000),
                    static_cast<long>(target % 1000) * 1000000L + PHASE_NS};
}

void arm(uint32_t wake_ms) {
    itimerspec its = {};
    its.it_value = wake_time(wake_ms);
    // A time already past fires at once: the delay counts from now.
    const uint64_t target = static_cast<uint64_t>(its.it_value.tv_sec) * 1000000u +
                            static_cast<uint64_t>(its.it_value.tv_nsec) / 1000u;
    const uint64_t now = monotonic_us();
    armed_us.store(target > now ? target : now);
    armed_ms.store(target > now ? wake_ms : static_cast<uint32_t>(now / 1000));
    timer_settime(tick_timer, TIMER_ABSTIME, &its, nullptr);
}

void disarm() {
    itimerspec its = {};
    timer_settime(tick_timer, 0, &its, nullptr);
}

// The foreground's mask before a re-arm: it may have the tick blocked already.
sigset_t saved_mask;

void exclude(bool on) {
    if (on) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, tick_signal());
        pthread_sigmask(SIG_BLOCK, &set, &saved_mask);
    } else {
        pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
    }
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
    HOSTCLOCK_BlockInThisThread(true);
    TICKWAKE_Stop();
    timer_delete(tick_timer);
    timer_created = false;
}

void CLOCK_Init() {
    CLOCK_ResetState();
    TICKSTATS_Reset(monotonic_us);
    struct sigaction sa = {};
    sa.sa_handler = on_tick;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(tick_signal(), &sa, nullptr);

    // One-shot, re-armed by each tick for the next deadline; delivered to
    // this (the main) thread only.
    sigevent sev = {};
    sev.sigev_notify = SIGEV_THREAD_ID;
    sev.sigev_signo = tick_signal();
    sev._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(CLOCK_MONOTONIC, &sev, &tick_timer) != 0) {
        printf("Couldn't start timer\n");
        exit(1);
    }
    timer_created = true;
    HOSTCLOCK_BlockInThisThread(true);
    TICKWAKE_Start(TickTimer{arm, disarm, exclude},
                   CLOCK_getms() + 100);  // the first tick 100 ms after start
    HOSTCLOCK_BlockInThisThread(false);
}

uint32_t CLOCK_getms() {
    // Monotonic: a step of the wall clock must not freeze or flood the ticks.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(monotonic_ms(ts));
}

void CLOCK_WaitForTick() {
    // Until the next millisecond's tick time; a tick that falls due on the way
    // runs as the signal it is.
    const timespec until = wake_time(CLOCK_getms() + 1);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void _usleep(uint32_t usec) {
    timespec req = {static_cast<time_t>(usec / 1000000), static_cast<long>(usec % 1000000) * 1000};
    timespec rem;
    while (nanosleep(&req, &rem) == -1 && errno == EINTR) req = rem;
}
