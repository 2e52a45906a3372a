// libFuzzer target: arbitrary bytes handed to setChunk of either edition, loaded with dlopen from the
// fuzzing build (instrumented, ASan and UBSan). The first byte picks the edition and the sample rate;
// the rest is the chunk, copied into a heap block of exactly its size. After every restore each
// parameter is finite and in 0..1, the next blocks are finite in both sample types, and the state
// saved next restores to the same bytes. Any violation aborts, which libFuzzer reports with the input.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/stress/effect_host.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "chunk fuzzer: %s\n", what);
    std::abort();
}

// Instances live across inputs: the edition with editor takes milliseconds to construct.
stress::Effect& effectFor(std::size_t edition) {
    static stress::Effect withEditor(stress::kEditions[0]);
    static stress::Effect plain(stress::kEditions[1]);
    stress::Effect& effect = edition == 0 ? withEditor : plain;
    if (!effect.valid()) fail("no effect");
    return effect;
}

const float kRates[] = {44100.0f, 8000.0f, 96000.0f, 768000.0f, 1234.5678f, 0.0f, -1.0f, 1.0e9f};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t which = data[0] & 1u;
    const stress::Edition& edition = stress::kEditions[which];
    stress::Effect& effect = effectFor(which);
    effect.reconfigure(kRates[(data[0] >> 1) % (sizeof kRates / sizeof kRates[0])], 64);

    const std::size_t chunkSize = size - 1;
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[chunkSize]);
    if (chunkSize != 0) std::memcpy(chunk.get(), data + 1, chunkSize);
    if (effect.restore(chunk.get(), chunkSize) != 0) fail("restore answered non-zero");

    for (VstInt32 i = 0; i < edition.paramCount; ++i) {
        const float v = effect.get(i);
        if (!(std::isfinite(v) && v >= 0.0f && v <= 1.0f)) fail("parameter outside 0..1 after restore");
    }

    stress::Random random(size);
    stress::StereoBuffer<float> floats(64);
    stress::StereoBuffer<double> doubles(64);
    if (stress::nonFiniteProgrammeOutput(effect, floats, doubles, random, 2, 64, 1.0) != 0)
        fail("non-finite output after restore");

    const std::vector<unsigned char> saved = effect.chunk();
    if (saved.size() != 4u * static_cast<std::size_t>(edition.paramCount))
        fail("saved chunk has the wrong size");
    effect.restore(saved.data(), saved.size());
    if (effect.chunk() != saved) fail("saved chunk does not restore to itself");
    return 0;
}
