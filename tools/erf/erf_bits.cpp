// Prints the bits of ferrox::erf (scalar form and erfArray) for the edge inputs and a seeded random set,
// one line per input: "input scalar array" in hex. Built for each platform by cross_check.sh, whose
// outputs must be identical.
//   erf_bits [RANDOM_COUNT]     default 100000
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dsp/math/erf.h"
#include "tools/erf/erf_inputs.h"

int main(int argc, char** argv) {
    using namespace ferrox::erf_check;
    long count = 100000;
    if (argc > 2 || (argc == 2 && (count = std::strtol(argv[1], nullptr, 10)) <= 0)) {
        std::fprintf(stderr, "usage: %s [RANDOM_COUNT]\n", argv[0]);
        return 2;
    }
    std::vector<double> in = edgeInputs();
    SplitMix64 rng{20240601};
    const std::vector<double> random = randomBatch(rng, static_cast<std::size_t>(count));
    in.insert(in.end(), random.begin(), random.end());

    std::vector<double> array(in.size());
    ferrox::erfArray(in.data(), array.data(), static_cast<int>(in.size()));
    for (std::size_t i = 0; i < in.size(); ++i)
        std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", bitsOf(in[i]),
                    bitsOf(ferrox::erf(in[i])), bitsOf(array[i]));
    return 0;
}
