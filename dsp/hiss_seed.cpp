#include "dsp/hiss_seed.h"

#include <atomic>

#include "dsp/chain/hiss_generator.h"

namespace ferrox {

namespace {
std::atomic<std::uint32_t> instancesSeeded{0};
}

std::uint32_t advanceHiss(std::uint32_t state, std::uint32_t draws) {
    // One draw is s -> s * m + c; 2^k draws are the same map with m and c squared up k times.
    std::uint32_t m = hissMultiplier, c = hissIncrement;
    std::uint32_t totalM = 1u, totalC = 0u;
    for (; draws != 0; draws >>= 1) {
        if ((draws & 1u) != 0) {
            totalM *= m;
            totalC = totalC * m + c;
        }
        c = (m + 1u) * c;
        m *= m;
    }
    return state * totalM + totalC;
}

std::uint32_t hissSeed(std::uint32_t tickCount, std::uint32_t instance) {
    return advanceHiss(tickCount, instance * hissInstanceSpacing);
}

std::uint32_t nextInstanceHissSeed(std::uint32_t tickCount) {
    return hissSeed(tickCount, instancesSeeded.fetch_add(1, std::memory_order_relaxed));
}

std::uint32_t hissInstancesSeeded() { return instancesSeeded.load(std::memory_order_relaxed); }

}  // namespace ferrox
