// The command line and the threaded run of the accuracy tools: COUNT random inputs split over THREADS
// workers, each with a generator of its own so that the inputs do not depend on scheduling.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tools/numeric_check/random_inputs.h"

namespace ferrox::numeric_check {

struct RunOptions {
    std::uint64_t count;
    std::uint64_t seed = 1;
    std::uint64_t threads = 8;
};

inline bool parseCount(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') return false;
    out = v;
    return true;
}

// Reads [COUNT [SEED [THREADS]]] over the defaults in `o`; prints the usage and returns false on
// anything else.
inline bool parseRunOptions(int argc, char** argv, RunOptions& o) {
    if (argc > 4 || (argc > 1 && !parseCount(argv[1], o.count)) ||
        (argc > 2 && !parseCount(argv[2], o.seed)) ||
        (argc > 3 && (!parseCount(argv[3], o.threads) || o.threads == 0 || o.threads > 256))) {
        std::fprintf(stderr, "usage: %s [COUNT [SEED [THREADS]]]\n", argv[0]);
        return false;
    }
    return true;
}

// Adds to `total` the stats of o.count random inputs: worker w draws from SplitMix64{seedOf(w)} in batches
// of 2^14 and calls checkRandom(rng, n, stats) for each; the workers' stats are merged in worker order.
template <class Stats, class SeedOf, class CheckRandom>
void checkRandomInParallel(const RunOptions& o, SeedOf seedOf, CheckRandom checkRandom, Stats& total) {
    std::vector<Stats> partial(o.threads);
    std::vector<std::thread> workers;
    const std::uint64_t batch = 1 << 14;
    for (std::uint64_t w = 0; w < o.threads; ++w) {
        workers.emplace_back([&, w] {
            SplitMix64 rng{seedOf(w)};
            const std::uint64_t mine = o.count / o.threads + (w < o.count % o.threads ? 1 : 0);
            for (std::uint64_t done = 0; done < mine; done += batch)
                checkRandom(rng, static_cast<std::size_t>(std::min(batch, mine - done)), partial[w]);
        });
    }
    for (auto& t : workers) t.join();
    for (const auto& p : partial) total.merge(p);
}

}  // namespace ferrox::numeric_check
