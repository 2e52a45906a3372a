/*
 * Serves a wrapping 32-bit millisecond count from the system's monotonic clock, unless a test has
 * installed its own source.
 */
#include "platform/os/tick_count.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace ferrox::os {
namespace {

std::atomic<TickCountSource> testSource{nullptr};

std::uint32_t systemTickCount() {
#if defined(_WIN32)
    return static_cast<std::uint32_t>(GetTickCount());
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened to 64 bits before multiplying: 4294968 s gives 4294968000 ms, which the cast below
    // wraps to 704.
    const auto ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);  // cut to 32 bits like the Windows counter
#endif
}

}  // namespace

std::uint32_t tickCountMs() {
    // Loaded once, so a concurrent reset to null cannot fall between the check and the call.
    const TickCountSource source = testSource.load(std::memory_order_acquire);
    return source != nullptr ? source() : systemTickCount();
}

void setTickCountSourceForTesting(TickCountSource source) {
    testSource.store(source, std::memory_order_release);
}

}  // namespace ferrox::os
