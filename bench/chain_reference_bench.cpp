// Our processing call against the straightforward chain (the tests' reference chain of
// tests/dsp/reference_chain.h with the C library's erf): one frame and one channel at a time, the
// difference equations written out plainly. Both run in one process, at 48 kHz in
// blocks of 512 frames, in alternating rounds (reference, ours, reference, ours, ...), so that a
// change of machine load hits both alike. At the end a table gives, per case, the median frames per
// second of each side over the rounds and their ratio, and the costs of a silent tail and of metering
// against ordinary audio. The metering cost is measured once more in alternating bursts of a few
// blocks with and without the meters, the median of the bursts' ratios: the separate benchmarks run
// seconds apart, and on a shared machine their speeds differ by more than the effect measured.
// The VU meter's filter alone, fed runs of 32 levels, shows how much of that cost is its own chain
// of dependent steps.
//
//   <build>/bench/chain_reference_bench [--rounds=N] [google benchmark flags]
//
// Before timing anything, the reference and our call process the same audio and must agree within
// 1e-12 (they differ only by the error function's last bits), so the two sides do the same work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controls/ferrox_vu.h"
#include "dsp/coefficient_control.h"
#include "dsp/meter/meter_feed.h"
#include "dsp/meter/meter_step.h"
#include "dsp/tape_processor.h"
#include "tests/dsp/fixed_settings.h"
#include "tests/dsp/reference_chain.h"

namespace {

using namespace ferrox;

constexpr float sampleRate = 48000.0f;
constexpr std::int32_t blockFrames = 512;
constexpr std::size_t programmeBlocks = 64;

// ---- Settings and signals ------------------------------------------------------------------------

struct Setting {
    const char* name;
    BlockSettings block;
    EqualiserSettings equaliser;
    HeadBumpSettings headBump;
};

Setting defaults() { return {"defaults", BlockSettings{}, EqualiserSettings{}, HeadBumpSettings{}}; }

// Input 0.85 (+16.8 dB), HB Strn 1, EQ Curve 0: the saturation works hard and the head bump is strongest.
Setting driven() {
    Setting s = defaults();
    s.name = "driven";
    s.block.input = 0.85f;
    s.headBump.strength = 1.0f;
    s.equaliser.curve = 0.0f;
    return s;
}

Setting hissOff(Setting s) {
    s.block.hissOn = 0.0f;
    return s;
}

// ---- The straightforward chain: the tests' reference chain with the C library's erf ---------------

double libraryErf(double x) { return std::erf(x); }

class StraightforwardChain {
  public:
    explicit StraightforwardChain(const Setting& s) : settings_(settingsOf(s)), chain_(1) {
        chain_.designHeadBump(settings_, static_cast<double>(sampleRate));
        chain_.designEqualiser(settings_, static_cast<double>(sampleRate));
    }
    template <typename Sample>
    void process(Sample** inputs, Sample** outputs, std::int32_t frames) {
        chain_.process(settings_, inputs, outputs, frames);
    }

  private:
    static reference::Settings settingsOf(const Setting& s) {
        reference::Settings r;
        r.input = s.block.input;
        r.output = s.block.output;
        r.hissDb = s.block.hissDb;
        r.hissOn = s.block.hissOn;
        r.curve = s.equaliser.curve;
        r.recLo = s.equaliser.recLo;
        r.recHi = s.equaliser.recHi;
        r.repLo = s.equaliser.repLo;
        r.repHi = s.equaliser.repHi;
        r.anarchy = s.equaliser.anarchy;
        r.hbFreq = s.headBump.frequency;
        r.hbStrength = s.headBump.strength;
        r.hbAttenuation = s.headBump.attenuation;
        r.hbOn = s.headBump.on;
        return r;
    }

    reference::Settings settings_;
    reference::BasicChain<libraryErf> chain_;
};

template <typename Sample>
std::vector<Sample> programme(std::size_t frames, double phaseStep, std::uint32_t seed) {
    std::vector<Sample> v(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
        v[i] = static_cast<Sample>(0.4 * std::sin(phaseStep * static_cast<double>(i)) + 0.1 * noise);
    }
    return v;
}

template <typename Sample>
struct Programme {
    std::vector<Sample> left = programme<Sample>(blockFrames * programmeBlocks, 0.031, 12345);
    std::vector<Sample> right = programme<Sample>(blockFrames * programmeBlocks, 0.017, 54321);
};

// ---- The timed loops -----------------------------------------------------------------------------

// The editor's meters as the audio thread sees them: the real VU meter, fed a run of levels at a time,
// and a peak level word like the LED's.
struct OpenEditor {
    OpenEditor() : vu(new FerroxVU(VSTGUI::CRect(165, 62, 355, 152), sampleRate, nullptr, scaleFrames)) {
        feed.vuMeter = vu;
        feed.peakLevel = &peak;
        feed.controlsReady.store(1);
    }
    ~OpenEditor() { vu->forget(); }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

    static constexpr FerroxVU::ScaleFrames scaleFrames{4, 21, 32, 42, 56, 65, 74, 84, 97, 109, 123, 129};
    FerroxVU* vu;
    std::atomic<double> peak{0.0};
    MeterFeed feed;
};

void setCounters(benchmark::State& state) {
    const double frames = static_cast<double>(state.iterations()) * blockFrames;
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// Calls process(in, out) block after block over the programme.
template <typename Sample, typename Process>
void timeBlocks(benchmark::State& state, std::vector<Sample>& left, std::vector<Sample>& right,
                Process process) {
    std::vector<Sample> outL(blockFrames), outR(blockFrames);
    const std::size_t blocks = left.size() / blockFrames;
    std::size_t b = 0;
    for (auto _ : state) {
        Sample* in[2] = {left.data() + b * blockFrames, right.data() + b * blockFrames};
        Sample* out[2] = {outL.data(), outR.data()};
        process(in, out);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        benchmark::ClobberMemory();
        b = (b + 1) % blocks;
    }
    setCounters(state);
}

template <typename Sample>
void callOurs(TapeProcessor& p, Sample** in, Sample** out, const BlockSettings& s, MeterFeed* meter) {
    if constexpr (sizeof(Sample) == sizeof(double)) {
        p.processDoubleReplacing(in, out, blockFrames, s, meter);
    } else {
        p.processReplacing(in, out, blockFrames, s, meter);
    }
}

void design(TapeProcessor& p, const Setting& s) {
    p.updateHeadBump(test::headBump(s.headBump, sampleRate));
    p.updateEqualiser(test::equaliser(s.equaliser, sampleRate));
}

template <typename Sample>
void BM_Reference(benchmark::State& state, Setting s) {
    StraightforwardChain chain(s);
    Programme<Sample> prog;
    timeBlocks(state, prog.left, prog.right,
               [&](Sample** in, Sample** out) { chain.process(in, out, blockFrames); });
}

template <typename Sample>
void BM_Ours(benchmark::State& state, Setting s, TapeProcessor::Path path) {
    TapeProcessor p(1);
    design(p, s);
    p.setPath(path);
    Programme<Sample> prog;
    timeBlocks(state, prog.left, prog.right,
               [&](Sample** in, Sample** out) { callOurs(p, in, out, s.block, nullptr); });
}

template <typename Sample>
void BM_OursMetered(benchmark::State& state, Setting s) {
    TapeProcessor p(1);
    design(p, s);
    OpenEditor editor;
    Programme<Sample> prog;
    timeBlocks(state, prog.left, prog.right,
               [&](Sample** in, Sample** out) { callOurs(p, in, out, s.block, &editor.feed); });
}

// Four blocks of programme, then digital silence: the filters' tails decay towards zero.
void BM_OursSilentTail(benchmark::State& state, Setting s) {
    TapeProcessor p(1);
    design(p, s);
    Programme<double> burst;
    double* b[2] = {burst.left.data(), burst.right.data()};
    p.processDoubleReplacing(b, b, blockFrames * 4, s.block, nullptr);
    std::vector<double> silentL(blockFrames * programmeBlocks, 0.0),
        silentR(blockFrames * programmeBlocks, 0.0);
    timeBlocks(state, silentL, silentR, [&](double** in, double** out) {
        p.processDoubleReplacing(in, out, blockFrames, s.block, nullptr);
    });
}

// The VU meter's filter alone, fed runs of 32 levels as the chain feeds it: the floor of what
// metering can cost while the filter runs after each run's outputs.
void BM_VuFilterAlone(benchmark::State& state) {
    OpenEditor editor;
    double levels[meterBatchFrames];
    for (std::int32_t i = 0; i < meterBatchFrames; ++i) levels[i] = 0.3 + 0.01 * i;
    for (auto _ : state) {
        editor.vu->addSamples(levels, meterBatchFrames);
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * meterBatchFrames;
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// ---- Metering in paired bursts ------------------------------------------------------------------

// The time of metered blocks over the time of the same blocks without meters: the median over
// `pairs` pairs of bursts, each burst burstBlocks blocks, the pair's order alternating.
template <typename Sample>
double pairedMeteringCost(const Setting& s, int pairs, TapeProcessor::Path path) {
    constexpr int burstBlocks = 8;
    TapeProcessor plain(1), metered(1);
    plain.setPath(path);
    metered.setPath(path);
    design(plain, s);
    design(metered, s);
    OpenEditor editor;
    Programme<Sample> prog;
    std::vector<Sample> outL(blockFrames), outR(blockFrames);
    std::size_t plainBlock = 0, meteredBlock = 0;
    using Clock = std::chrono::steady_clock;
    const auto burst = [&](TapeProcessor& p, std::size_t& block, MeterFeed* feed) {
        const auto start = Clock::now();
        for (int k = 0; k < burstBlocks; ++k) {
            Sample* in[2] = {prog.left.data() + block * blockFrames, prog.right.data() + block * blockFrames};
            Sample* out[2] = {outL.data(), outR.data()};
            callOurs(p, in, out, s.block, feed);
            benchmark::DoNotOptimize(outL.data());
            benchmark::DoNotOptimize(outR.data());
            benchmark::ClobberMemory();
            block = (block + 1) % programmeBlocks;
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int i = 0; i < 100; ++i) {  // warm-up
        burst(plain, plainBlock, nullptr);
        burst(metered, meteredBlock, &editor.feed);
    }
    std::vector<double> ratios;
    ratios.reserve(static_cast<std::size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
        double plainTime, meteredTime;
        if (i % 2 == 0) {
            plainTime = burst(plain, plainBlock, nullptr);
            meteredTime = burst(metered, meteredBlock, &editor.feed);
        } else {
            meteredTime = burst(metered, meteredBlock, &editor.feed);
            plainTime = burst(plain, plainBlock, nullptr);
        }
        ratios.push_back(meteredTime / plainTime);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// ---- Agreement check -----------------------------------------------------------------------------

template <typename Sample>
double largestDifference(const Setting& s) {
    StraightforwardChain chain(s);
    TapeProcessor p(1);
    design(p, s);
    Programme<Sample> prog;
    std::vector<Sample> refL(blockFrames), refR(blockFrames), ourL(blockFrames), ourR(blockFrames);
    double largest = 0.0;
    for (std::size_t b = 0; b < programmeBlocks; ++b) {
        Sample* in[2] = {prog.left.data() + b * blockFrames, prog.right.data() + b * blockFrames};
        Sample* ref[2] = {refL.data(), refR.data()};
        Sample* our[2] = {ourL.data(), ourR.data()};
        chain.process(in, ref, blockFrames);
        callOurs(p, in, our, s.block, nullptr);
        for (std::int32_t i = 0; i < blockFrames; ++i) {
            const double d = std::max(std::fabs(static_cast<double>(refL[i]) - static_cast<double>(ourL[i])),
                                      std::fabs(static_cast<double>(refR[i]) - static_cast<double>(ourR[i])));
            largest = d == d ? std::max(largest, d) : HUGE_VAL;
        }
    }
    return largest;
}

bool sidesAgree() {
    bool agree = true;
    for (const Setting& s : {defaults(), driven()}) {
        const double d = largestDifference<double>(s);
        const double f = largestDifference<float>(s);
        std::printf("reference vs ours, %s: largest difference %.3g (64-bit), %.3g (32-bit)\n", s.name, d, f);
        // 32-bit outputs may round to neighbouring floats where the two erfs differ in the last bit.
        agree = agree && d < 1e-12 && f < 1e-6;
    }
    return agree;
}

// ---- Rounds and the summary ----------------------------------------------------------------------

template <typename Sample>
const char* entryPoint() {
    return sizeof(Sample) == sizeof(double) ? "processDoubleReplacing" : "processReplacing";
}

template <typename Sample>
void registerRound() {
    for (const Setting& s : {defaults(), driven()}) {
        const std::string base = std::string(s.name) + "/" + entryPoint<Sample>();
        benchmark::RegisterBenchmark((base + "/reference").c_str(), BM_Reference<Sample>, s);
        benchmark::RegisterBenchmark((base + "/ours").c_str(), BM_Ours<Sample>, s,
                                     TapeProcessor::Path::lanes);
    }
}

void registerRounds(int rounds) {
    for (int r = 0; r < rounds; ++r) {
        registerRound<double>();
        registerRound<float>();
        // Ours alone: the scalar path for scale, a silent tail and metering against ordinary audio.
        benchmark::RegisterBenchmark("defaults/processDoubleReplacing/ours-scalar-path", BM_Ours<double>,
                                     defaults(), TapeProcessor::Path::scalar);
        benchmark::RegisterBenchmark("hissOff/processDoubleReplacing/ours", BM_Ours<double>,
                                     hissOff(defaults()), TapeProcessor::Path::lanes);
        benchmark::RegisterBenchmark("hissOff/processDoubleReplacing/ours-silent-tail", BM_OursSilentTail,
                                     hissOff(defaults()));
        benchmark::RegisterBenchmark("defaults/processDoubleReplacing/ours-metered", BM_OursMetered<double>,
                                     defaults());
        benchmark::RegisterBenchmark("defaults/processReplacing/ours-metered", BM_OursMetered<float>,
                                     defaults());
        benchmark::RegisterBenchmark("meter/vu-filter-alone", BM_VuFilterAlone);
    }
}

// Passes every run on to the console and keeps frames per second by name.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const auto it = run.counters.find("frames_per_second");
            if (it != run.counters.end()) rates_[run.benchmark_name()].push_back(it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median over the rounds; 0 when the name did not run (filtered out).
    double median(const std::string& name) const {
        const auto it = rates_.find(name);
        if (it == rates_.end() || it->second.empty()) return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

  private:
    std::map<std::string, std::vector<double>> rates_;
};

void printRatio(const CollectingReporter& r, const char* what, const std::string& numerator,
                const std::string& denominator) {
    const double a = r.median(numerator), b = r.median(denominator);
    if (a <= 0.0 || b <= 0.0) return;
    std::printf("%-58s %10.3f M/s %10.3f M/s %7.2fx %8.1f ns %8.1f ns\n", what, a * 1e-6, b * 1e-6, a / b,
                1e9 / a, 1e9 / b);
}

void printSummary(const CollectingReporter& r) {
    std::printf("\nmedians over the rounds (frames per second, ns per stereo frame)\n");
    std::printf("%-58s %14s %14s %8s\n", "ours / reference", "ours", "reference", "ratio");
    for (const char* setting : {"defaults", "driven"}) {
        for (const char* entry : {"processDoubleReplacing", "processReplacing"}) {
            const std::string base = std::string(setting) + "/" + entry;
            printRatio(r, base.c_str(), base + "/ours", base + "/reference");
        }
    }
    printRatio(r, "defaults/processDoubleReplacing, scalar path",
               "defaults/processDoubleReplacing/ours-scalar-path",
               "defaults/processDoubleReplacing/reference");
    std::printf("\n%-58s %14s %14s %8s\n", "cost relative to ordinary audio (want <= 1.2x, <= 1.1x)",
                "ordinary", "case", "cost");
    printRatio(r, "silent tail after a burst, hiss off", "hissOff/processDoubleReplacing/ours",
               "hissOff/processDoubleReplacing/ours-silent-tail");
    printRatio(r, "metering with the controls ready, processDoubleReplacing",
               "defaults/processDoubleReplacing/ours", "defaults/processDoubleReplacing/ours-metered");
    printRatio(r, "metering with the controls ready, processReplacing", "defaults/processReplacing/ours",
               "defaults/processReplacing/ours-metered");
    const double filterAlone = r.median("meter/vu-filter-alone");
    if (filterAlone > 0.0) {
        std::printf("%-58s %40.1f ns\n", "the VU meter's filter alone, per frame", 1e9 / filterAlone);
    }
    constexpr auto widest = TapeProcessor::Path::lanes, sse2 = TapeProcessor::Path::sse2Lanes;
    std::printf("%-58s %40.2fx\n", "metering, paired bursts, processDoubleReplacing, SSE2 only",
                pairedMeteringCost<double>(defaults(), 4000, sse2));
    std::printf("%-58s %40.2fx\n", "metering, paired bursts, processReplacing, SSE2 only",
                pairedMeteringCost<float>(defaults(), 4000, sse2));
    std::printf("%-58s %40.2fx\n", "metering, paired bursts, processDoubleReplacing",
                pairedMeteringCost<double>(defaults(), 4000, widest));
    std::printf("%-58s %40.2fx\n", "metering, paired bursts, processReplacing",
                pairedMeteringCost<float>(defaults(), 4000, widest));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::atoi(argv[i] + 9);
            if (rounds < 1) {
                std::fprintf(stderr, "--rounds wants a count of at least 1\n");
                return 2;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!sidesAgree()) {
        std::fprintf(stderr, "the reference and our call do not compute the same chain\n");
        return 1;
    }
    registerRounds(rounds);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
