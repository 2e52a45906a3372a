// Accuracy of ferrox::erf against libquadmath's erfq rounded to double, and the bit identity of its
// vector forms with the scalar form, over random inputs and the edges.
//   erf_accuracy [COUNT [SEED [THREADS]]]     default: 10^8 random inputs, seed 1, 8 threads
// Prints the counts by ulp distance from the correctly rounded value and the largest error in ulps;
// exits non-zero if any result is more than 1 ulp away or a vector form differs from the scalar form.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tools/erf/erf_check.h"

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
    using namespace ferrox::erf_check;
    std::uint64_t count = 100000000, seed = 1, threads = 8;
    if (argc > 4 || (argc > 1 && !parseCount(argv[1], count)) || (argc > 2 && !parseCount(argv[2], seed)) ||
        (argc > 3 && (!parseCount(argv[3], threads) || threads == 0 || threads > 256))) {
        std::fprintf(stderr, "usage: %s [COUNT [SEED [THREADS]]]\n", argv[0]);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    Stats total;
    checkBatch(edgeInputs(), total);
    const Stats edges = total;

    std::vector<Stats> partial(threads);
    std::vector<std::thread> workers;
    const std::uint64_t batch = 1 << 14;
    for (std::uint64_t w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            // each worker its own stream, so the inputs do not depend on scheduling
            SplitMix64 rng{seed * 0x100000001b3ull + w};
            const std::uint64_t mine = count / threads + (w < count % threads ? 1 : 0);
            for (std::uint64_t done = 0; done < mine; done += batch)
                checkBatch(randomBatch(rng, static_cast<std::size_t>(std::min(batch, mine - done))), partial[w]);
        });
    }
    for (auto& t : workers) t.join();
    for (const auto& p : partial) total.merge(p);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("inputs            %" PRIu64 " (%" PRIu64 " random, seed %" PRIu64 ", %" PRIu64
                " edges)\n",
                total.inputs, total.inputs - edges.inputs, seed, edges.inputs);
    std::printf("correctly rounded %" PRIu64 "\n", total.exact);
    std::printf("1 ulp away        %" PRIu64 " (%.6f %%)\n", total.oneUlp,
                100.0 * static_cast<double>(total.oneUlp) / static_cast<double>(total.inputs));
    std::printf("more than 1 ulp   %" PRIu64 "\n", total.worse);
    std::printf("max ulp distance  %" PRId64 "\n", total.maxUlp);
    std::printf("max error         %.4f ulp of erf, at x = %a (%.17g)\n", total.maxUlpExact, total.worstInput,
                total.worstInput);
    std::printf("edges             %" PRIu64 " correctly rounded, %" PRIu64 " at 1 ulp, %" PRIu64
                " worse\n",
                edges.exact, edges.oneUlp, edges.worse);
    std::printf("vector != scalar  %" PRIu64 "\n", total.vectorMismatch);
    if (total.worse) std::printf("first bad input   %a\n", total.firstBadInput);
    if (total.vectorMismatch) std::printf("first mismatch    %a\n", total.firstMismatchInput);
    std::printf("time              %.1f s on %" PRIu64 " threads\n", seconds, threads);
    return (total.worse == 0 && total.vectorMismatch == 0) ? 0 : 1;
}
