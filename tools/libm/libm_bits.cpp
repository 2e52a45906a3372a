// Writes the bits of ferrox::exp, sin, cos, tan and sinh for each function's edge inputs and a seeded
// random set, as little-endian 64-bit patterns (input, result) to OUT, and prints the count. Built for
// each platform by cross_check.sh, whose files must be identical.
//   libm_bits OUT [RANDOM_COUNT_PER_FUNCTION]     default 1000000
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/libm/libm_inputs.h"

int main(int argc, char** argv) {
    using namespace ferrox::libm_check;
    long count = 1000000;
    if (argc < 2 || argc > 3 || (argc == 3 && (count = std::strtol(argv[2], nullptr, 10)) <= 0)) {
        std::fprintf(stderr, "usage: %s OUT [RANDOM_COUNT_PER_FUNCTION]\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    std::size_t total = 0;
    for (Function f : kFunctions) {
        std::vector<double> in = edgeInputs(f);
        SplitMix64 rng{20261218u + static_cast<unsigned>(f)};
        const std::vector<double> random = randomBatch(f, rng, static_cast<std::size_t>(count));
        in.insert(in.end(), random.begin(), random.end());
        for (double x : in) {
            const std::uint64_t pair[2] = {bitsOf(x), bitsOf(ours(f, x))};
            unsigned char bytes[16];
            for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(pair[i / 8] >> (8 * (i % 8)));
            std::fwrite(bytes, 1, sizeof bytes, out);
        }
        total += in.size();
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: write failed\n", argv[0]);
        return 1;
    }
    std::printf("%zu inputs\n", total);
    return 0;
}
