/*
 * Renders a fixed test signal through a plug-in in single and double precision, and compares two
 * such renders sample by sample. runRender calls renderPath once per precision, each with its own
 * effect so no state carries over, and prepare sets the effect up before the first block. The
 * output is raw interleaved samples without a header, so runCompare picks the sample type from the
 * file suffix.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/plugin_library.h"
#include "tests/wine/effect_session.h"
#include "tests/wine/probe_checks.h"
#include "tests/wine/test_signal.h"

namespace ferrox::probe {

namespace {

constexpr std::int64_t kRenderFrames = 3 * kTestSampleRate;

// A driven, non-default setting that runs every filter design. The hiss stays off: its generator is
// seeded from the clock, so two runs could never agree.
const struct {
    const char* name;
    float value;
} kRenderSettings[] = {
    {"Input", 0.8f},   {"HB Strn", 1.0f},  {"EQ Curve", 0.0f}, {"EQ RecHi", 0.7f},
    {"HB Freq", 0.5f}, {"EQ RepLo", 0.3f}, {"Hiss On", 0.0f},
};

// Block lengths a host might use, cycled so block boundaries fall everywhere.
constexpr VstInt32 kBlockLengths[] = {512, 1, 333, 1024, 64};

// Rate, block size and parameters are set while the effect is still suspended; effMainsChanged
// with value 1 then switches processing on.
bool prepare(const EffectSession& session) {
    AEffect* e = session.effect();
    if (e->processReplacing == nullptr || e->processDoubleReplacing == nullptr) {
        std::fprintf(stderr, "render: the effect lacks a process function\n");
        return false;
    }
    session.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kTestSampleRate));
    // 1024 is the largest entry of kBlockLengths; a longer block there needs a larger value here.
    session.dispatch(effSetBlockSize, 0, 1024);
    for (const auto& s : kRenderSettings) {
        // Looked up by name because indexes differ between editions: without the three VU
        // parameters, Hiss On moves from 14 to 11.
        const VstInt32 index = session.parameterIndex(s.name);
        if (index < 0) {
            std::fprintf(stderr, "render: the effect has no parameter \"%s\"\n", s.name);
            return false;
        }
        e->setParameter(e, index, s.value);
    }
    session.dispatch(effMainsChanged, 0, 1);
    return true;
}

template <typename Sample, typename Process>
bool renderPath(PluginEntry entry, const StereoSignal& signal, Process process, const std::string& path) {
    EffectSession session(entry);
    // A null entry gives an invalid session, so a missing export ends here as well.
    if (!session.valid() || !prepare(session)) return false;
    AEffect* e = session.effect();
    std::vector<Sample> inL(signal.left.begin(), signal.left.end());
    std::vector<Sample> inR(signal.right.begin(), signal.right.end());
    std::vector<Sample> outL(inL.size()), outR(inR.size());
    std::size_t done = 0;
    for (std::size_t b = 0; done < inL.size(); ++b) {
        // The lengths repeat after 1934 frames (512 + 1 + 333 + 1024 + 64).
        const std::size_t want = static_cast<std::size_t>(kBlockLengths[b % std::size(kBlockLengths)]);
        // Cuts the last block to the frames left, so the process call is never given more than the
        // buffers hold.
        const std::size_t n = std::min(want, inL.size() - done);
        Sample* inputs[2] = {inL.data() + done, inR.data() + done};
        Sample* outputs[2] = {outL.data() + done, outR.data() + done};
        process(e, inputs, outputs, static_cast<VstInt32>(n));
        done += n;
    }
    session.dispatch(effMainsChanged, 0, 0);

    std::vector<Sample> interleaved(2 * outL.size());
    for (std::size_t i = 0; i < outL.size(); ++i) {
        // Left samples land on even positions and right on odd ones: frame 3 fills 6 and 7.
        interleaved[2 * i] = outL[i];
        interleaved[2 * i + 1] = outR[i];
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "render: cannot write %s\n", path.c_str());
        return false;
    }
    // x86 only: the machine order is the little-endian order of the file.
    const bool written =
        std::fwrite(interleaved.data(), sizeof(Sample), interleaved.size(), file) == interleaved.size();
    // fclose comes first in the condition so the file is closed even after a short write. Its own
    // result counts because buffered data may fail to reach the file only then.
    return std::fclose(file) == 0 && written;
}

template <typename Sample>
bool readSamples(const std::string& path, std::vector<Sample>& samples) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    Sample buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, sizeof(Sample), std::size(buffer), file)) > 0) {
        samples.insert(samples.end(), buffer, buffer + n);
    }
    // The error state must be read before fclose ends the stream. An empty file is no error here;
    // compareSamples rejects it.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

template <typename Sample, typename Bits>
int compareSamples(const std::string& pathA, const std::string& pathB, double tolerance) {
    std::vector<Sample> a, b;
    if (!readSamples(pathA, a) || !readSamples(pathB, b)) {
        std::printf("cannot read %s or %s\n", pathA.c_str(), pathB.c_str());
        return 1;
    }
    if (a.size() != b.size() || a.empty()) {
        std::printf("lengths differ or are empty: %zu and %zu samples\n", a.size(), b.size());
        return 1;
    }
    std::size_t identical = 0, outside = 0, sounding = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        Bits bitsA, bitsB;
        std::memcpy(&bitsA, &a[i], sizeof bitsA);
        std::memcpy(&bitsB, &b[i], sizeof bitsB);
        if (a[i] != 0) ++sounding;
        // Equal bits count as identical only when finite: two equal NaNs go on to the subtraction,
        // which yields NaN and lands outside the tolerance. 0.0 and -0.0 differ in bits but their
        // difference is 0, so they pass without counting as identical.
        if (bitsA == bitsB && std::isfinite(a[i])) {
            ++identical;
            continue;
        }
        const double difference = std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i]));
        if (!(difference <= tolerance)) ++outside;  // a NaN or infinity counts as outside
        if (!(difference <= largest)) largest = difference;
    }
    std::printf("%zu of %zu samples bit-identical, largest difference %.3g, %zu beyond %.0e\n", identical,
                a.size(), largest, outside, tolerance);
    if (sounding == 0) std::printf("the render is silent\n");
    // Silence fails too, as two silent renders would agree without showing anything; only the
    // first file is tested for sound.
    return outside == 0 && sounding > 0 ? 0 : 1;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    // The length test comes first because s.size() - n would wrap around for a string shorter than
    // the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

int runRender(const std::string& libraryPath, const std::string& outputPrefix) {
    PluginLibrary library(libraryPath);
    if (!library.isOpen()) {
        std::fprintf(stderr, "render: %s: %s\n", libraryPath.c_str(), library.error().c_str());
        return 1;
    }
    const PluginEntry entry = library.entry("VSTPluginMain");
    const StereoSignal signal = makeTestSignal(kRenderFrames);
    // Both renders run before their results are combined, so a failure in single precision does
    // not skip the double one.
    const bool single = renderPath<float>(
        entry, signal,
        [](AEffect* e, float** in, float** out, VstInt32 n) { e->processReplacing(e, in, out, n); },
        outputPrefix + ".f32");
    const bool dual = renderPath<double>(
        entry, signal,
        [](AEffect* e, double** in, double** out, VstInt32 n) { e->processDoubleReplacing(e, in, out, n); },
        outputPrefix + ".f64");
    return single && dual ? 0 : 1;
}

int runCompare(const std::string& pathA, const std::string& pathB, double tolerance) {
    if (endsWith(pathA, ".f32") && endsWith(pathB, ".f32"))
        return compareSamples<float, std::uint32_t>(pathA, pathB, tolerance);
    if (endsWith(pathA, ".f64") && endsWith(pathB, ".f64"))
        return compareSamples<double, std::uint64_t>(pathA, pathB, tolerance);
    std::printf("both files must be .f32 or both .f64\n");
    return 1;
}

}  // namespace ferrox::probe
