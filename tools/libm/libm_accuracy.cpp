// Accuracy of ferrox::exp, sin, cos, tan and sinh against libquadmath rounded to double, over random
// inputs (tools/libm/libm_inputs.h) plus the edges.
//   libm_accuracy [COUNT [SEED [THREADS]]]     default: 10^7 random inputs per function, seed 1, 8 threads
// Prints per function the counts by ulp distance from the correctly rounded value and the largest error;
// exits non-zero if any result is more than 1 ulp away.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tools/libm/libm_check.h"

namespace {

bool parseCount(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ferrox::libm_check;
    std::uint64_t count = 10000000, seed = 1, threads = 8;
    if (argc > 4 || (argc > 1 && !parseCount(argv[1], count)) || (argc > 2 && !parseCount(argv[2], seed)) ||
        (argc > 3 && (!parseCount(argv[3], threads) || threads == 0 || threads > 256))) {
        std::fprintf(stderr, "usage: %s [COUNT [SEED [THREADS]]]\n", argv[0]);
        return 2;
    }
    bool allGood = true;
    for (Function f : kFunctions) {
        const auto start = std::chrono::steady_clock::now();
        Stats total;
        checkBatch(f, edgeInputs(f), total);
        const Stats edges = total;
        std::vector<Stats> partial(threads);
        std::vector<std::thread> workers;
        const std::uint64_t batch = 1 << 14;
        for (std::uint64_t w = 0; w < threads; ++w) {
            workers.emplace_back([&, w] {
                SplitMix64 rng{seed * 0x100000001b3ull + w * 0x9e37ull + static_cast<std::uint64_t>(f)};
                const std::uint64_t mine = count / threads + (w < count % threads ? 1 : 0);
                for (std::uint64_t done = 0; done < mine; done += batch)
                    checkBatch(f, randomBatch(f, rng, static_cast<std::size_t>(std::min(batch, mine - done))),
                               partial[w]);
            });
        }
        for (auto& t : workers) t.join();
        for (const auto& p : partial) total.merge(p);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-5s inputs %" PRIu64 " (%" PRIu64 " edges), correctly rounded %" PRIu64 ", 1 ulp %" PRIu64
                    " (%.4f %%), worse %" PRIu64 ", max ulp distance %" PRId64
                    ", max error %.4f ulp at %a; edges: %" PRIu64 " at 1 ulp, %" PRIu64 " worse; %.1f s\n",
                    name(f), total.inputs, edges.inputs, total.exact, total.oneUlp,
                    100.0 * static_cast<double>(total.oneUlp) / static_cast<double>(total.inputs), total.worse,
                    total.maxUlp, total.maxUlpExact, total.worstInput, edges.oneUlp, edges.worse, seconds);
        if (total.worse) {
            std::printf("      first bad input %a\n", total.firstBadInput);
            allGood = false;
        }
    }
    return allGood ? 0 : 1;
}
