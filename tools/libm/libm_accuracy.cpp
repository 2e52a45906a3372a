// Accuracy of ferrox::exp, sin, cos, tan and sinh against libquadmath rounded to double, over random
// inputs (tools/libm/libm_inputs.h) plus the edges.
//   libm_accuracy [COUNT [SEED [THREADS]]]     default: 10^7 random inputs per function, seed 1, 8 threads
// Prints per function the counts by ulp distance from the correctly rounded value and the largest error;
// exits non-zero if any result is more than 1 ulp away.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "tools/libm/libm_check.h"
#include "tools/numeric_check/accuracy_run.h"

int main(int argc, char** argv) {
    using namespace ferrox::libm_check;
    ferrox::numeric_check::RunOptions o{10000000};
    if (!ferrox::numeric_check::parseRunOptions(argc, argv, o)) return 2;
    bool allGood = true;
    for (Function f : kFunctions) {
        const auto start = std::chrono::steady_clock::now();
        Stats total;
        checkBatch(f, edgeInputs(f), total);
        const Stats edges = total;
        ferrox::numeric_check::checkRandomInParallel(
            o,
            [&](std::uint64_t w) {
                return o.seed * 0x100000001b3ull + w * 0x9e37ull + static_cast<std::uint64_t>(f);
            },
            [f](SplitMix64& rng, std::size_t n, Stats& s) { checkBatch(f, randomBatch(f, rng, n), s); },
            total);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-5s inputs %" PRIu64 " (%" PRIu64 " edges), correctly rounded %" PRIu64
                    ", 1 ulp %" PRIu64 " (%.4f %%), worse %" PRIu64 ", max ulp distance %" PRId64
                    ", max error %.4f ulp at %a; edges: %" PRIu64 " at 1 ulp, %" PRIu64 " worse; %.1f s\n",
                    name(f), total.inputs, edges.inputs, total.exact, total.oneUlp,
                    100.0 * static_cast<double>(total.oneUlp) / static_cast<double>(total.inputs),
                    total.worse, total.maxUlp, total.maxUlpExact, total.worstInput, edges.oneUlp, edges.worse,
                    seconds);
        if (total.worse) {
            std::printf("      first bad input %a\n", total.firstBadInput);
            allGood = false;
        }
    }
    return allGood ? 0 : 1;
}
