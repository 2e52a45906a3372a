/*
 * Answers monotonic clock reads with a constant while a process-wide flag is set, and forwards
 * other reads to the next clock_gettime that dlsym finds.
 */
#include "tests/lv2/frozen_clock.h"

#include <dlfcn.h>
#include <time.h>

#include <atomic>

namespace {
std::atomic<bool> frozen{false};
}

extern "C" __attribute__((visibility("default"))) int clock_gettime(clockid_t clock, struct timespec* now) {
    using Real = int (*)(clockid_t, struct timespec*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    if (clock == CLOCK_MONOTONIC && frozen.load(std::memory_order_relaxed)) {
        now->tv_sec = 1234;
        now->tv_nsec = 567000000;
        return 0;
    }
    return real(clock, now);
}

namespace lv2test {
FrozenClock::FrozenClock() { frozen.store(true); }
// One flag without a nesting count: the first object destroyed thaws the clock.
FrozenClock::~FrozenClock() { frozen.store(false); }
}  // namespace lv2test
