// Accuracy of ferrox::erf against libquadmath's erfq rounded to double, and the bit identity of its
// vector forms with the scalar form, over random inputs and the edges.
//   erf_accuracy [COUNT [SEED [THREADS]]]     default: 10^8 random inputs, seed 1, 8 threads
// Prints the counts by ulp distance from the correctly rounded value and the largest error in ulps;
// exits non-zero if any result is more than 1 ulp away or a vector form differs from the scalar form.
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "tools/erf/erf_check.h"
#include "tools/numeric_check/accuracy_run.h"

int main(int argc, char** argv) {
    using namespace ferrox::erf_check;
    ferrox::numeric_check::RunOptions o{100000000};
    if (!ferrox::numeric_check::parseRunOptions(argc, argv, o)) return 2;
    const std::uint64_t seed = o.seed, threads = o.threads;

    const auto start = std::chrono::steady_clock::now();
    Stats total;
    checkBatch(edgeInputs(), total);
    const Stats edges = total;
    ferrox::numeric_check::checkRandomInParallel(
        o, [&](std::uint64_t w) { return seed * 0x100000001b3ull + w; },
        [](SplitMix64& rng, std::size_t n, Stats& s) { checkBatch(randomBatch(rng, n), s); }, total);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("inputs            %" PRIu64 " (%" PRIu64 " random, seed %" PRIu64 ", %" PRIu64 " edges)\n",
                total.inputs, total.inputs - edges.inputs, seed, edges.inputs);
    std::printf("correctly rounded %" PRIu64 "\n", total.exact);
    std::printf("1 ulp away        %" PRIu64 " (%.6f %%)\n", total.oneUlp,
                100.0 * static_cast<double>(total.oneUlp) / static_cast<double>(total.inputs));
    std::printf("more than 1 ulp   %" PRIu64 "\n", total.worse);
    std::printf("max ulp distance  %" PRId64 "\n", total.maxUlp);
    std::printf("max error         %.4f ulp of erf, at x = %a (%.17g)\n", total.maxUlpExact, total.worstInput,
                total.worstInput);
    std::printf("edges             %" PRIu64 " correctly rounded, %" PRIu64 " at 1 ulp, %" PRIu64 " worse\n",
                edges.exact, edges.oneUlp, edges.worse);
    std::printf("vector != scalar  %" PRIu64 "\n", total.vectorMismatch);
    if (total.worse) std::printf("first bad input   %a\n", total.firstBadInput);
    if (total.vectorMismatch) std::printf("first mismatch    %a\n", total.firstMismatchInput);
    std::printf("time              %.1f s on %" PRIu64 " threads\n", seconds, threads);
    return (total.worse == 0 && total.vectorMismatch == 0) ? 0 : 1;
}
