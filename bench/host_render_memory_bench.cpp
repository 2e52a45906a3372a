// Peak memory of `ferrox-host render` for ten minutes of stereo audio through the plain edition, at
// the file's rate (48 and 192 kHz) and oversampled from 48 to 192 kHz, with the default block and the
// largest. The counter peak_MiB is the render process's peak resident memory; it should depend on the
// block and not on the length or the rate. The input (16-bit WAV, up to 460 MB) and the output are
// made in $TMPDIR and removed afterwards.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 600;

// Ten minutes of a stereo sine at `rate`, written once per rate.
std::string input(int rate) {
    const std::string path =
        (fs::temp_directory_path() / ("ferrox-memory-bench-" + std::to_string(rate) + ".wav")).string();
    if (fs::exists(path)) return path;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return "";
    std::vector<float> block(2 * 65536);
    for (long long done = 0; done < static_cast<long long>(kSeconds) * rate; done += 65536) {
        for (std::size_t i = 0; i < block.size(); i += 2) {
            const double t = static_cast<double>(done + static_cast<long long>(i / 2)) / rate;
            block[i] = block[i + 1] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t));
        }
        sf_writef_float(file, block.data(), 65536);
    }
    sf_close(file);
    return path;
}

// Runs the render; the child's peak resident memory in KiB, or -1.
long renderPeak(const std::vector<std::string>& args) {
    std::vector<std::string> all{FERROX_HOST_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Arguments: the file's rate, the processing rate (0: the file's), the block.
void renderTenMinutes(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::string in = input(rate);
    const std::string out = (fs::temp_directory_path() / "ferrox-memory-bench-out.wav").string();
    std::vector<std::string> args{"render", FERROX_KT27_PATH, in,
                                  out,      "--block",        std::to_string(state.range(2))};
    if (state.range(1) != 0) {
        args.push_back("--rate");
        args.push_back(std::to_string(state.range(1)));
    }
    long peak = -1;
    for (auto _ : state) peak = renderPeak(args);
    fs::remove(out);
    if (peak < 0) {
        state.SkipWithError("the render failed");
        return;
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK(renderTenMinutes)
    ->ArgNames({"file_rate", "rate", "block"})
    ->Args({48000, 0, 512})
    ->Args({48000, 0, 65536})
    ->Args({192000, 0, 512})
    ->Args({192000, 0, 65536})
    ->Args({48000, 192000, 512})
    ->Args({48000, 192000, 65536})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int rate : {48000, 192000}) {
        std::error_code ec;
        fs::remove(fs::temp_directory_path() / ("ferrox-memory-bench-" + std::to_string(rate) + ".wav"), ec);
    }
    return 0;
}
