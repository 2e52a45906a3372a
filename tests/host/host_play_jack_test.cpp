// ferrox-host play on a JACK server of the test's own (the dummy driver, no sound card) with a capture
// client of the test's own connected to its outputs. With the hiss off the effect is deterministic, so
// what JACK carried must be, to the bit, what `render` writes for the same file at the same block size
// (once the capture's start is found in it); and a parameter changed while playing must be heard from
// the effect's next block on: before it the render without the change, after it the render with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host/host_test_support.h"

extern char** environ;

namespace ferrox::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr long long kFileFrames = 6 * kRate;
constexpr std::size_t kCaptureFrames = 3 * kRate;

// A child process with its standard input on a pipe of ours.
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::string& log, bool withStdin) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int fds[2] = {-1, -1};
        if (withStdin && pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
            posix_spawn_file_actions_addclose(&actions, fds[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (fds[0] >= 0) close(fds[0]);
        in_ = fds[1];
    }
    ~Child() {
        if (in_ >= 0) close(in_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void say(const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The exit status, waiting at most `limit`; -1 if it had to be killed.
    int wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
};

// Two input ports that record what reaches them, from the first cycle after they are connected.
class Capture {
  public:
    explicit Capture(const std::string& server) {
        jack_status_t status{};
        client_ = jack_client_open("ferrox-capture",
                                   static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                                   server.c_str());
        if (client_ == nullptr) return;
        left_ = jack_port_register(client_, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        right_ = jack_port_register(client_, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        samples_.resize(2 * kCaptureFrames);
        jack_set_process_callback(client_, process, this);
        jack_set_xrun_callback(client_, xrun, this);
        jack_activate(client_);
    }
    ~Capture() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    bool open() const { return client_ != nullptr; }

    // Connects the ports of the client whose name starts with `prefix`; false if it has none yet.
    bool connectTo(const std::string& prefix) {
        const char** ports =
            jack_get_ports(client_, (prefix + ".*").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (ports == nullptr) return false;
        bool both = ports[0] != nullptr && ports[1] != nullptr;
        if (both) {
            both = jack_connect(client_, ports[0], jack_port_name(left_)) == 0 &&
                   jack_connect(client_, ports[1], jack_port_name(right_)) == 0;
        }
        jack_free(ports);
        recording_.store(both);
        return both;
    }
    std::size_t frames() const { return frames_.load(); }
    const std::vector<float>& samples() const { return samples_; }
    std::uint64_t xruns() const { return xruns_.load(); }

  private:
    static int xrun(void* self) {
        auto* c = static_cast<Capture*>(self);
        if (c->recording_.load()) c->xruns_.fetch_add(1);
        return 0;
    }
    static int process(jack_nframes_t n, void* self) {
        auto* c = static_cast<Capture*>(self);
        if (!c->recording_.load()) return 0;
        const auto* l = static_cast<const float*>(jack_port_get_buffer(c->left_, n));
        const auto* r = static_cast<const float*>(jack_port_get_buffer(c->right_, n));
        std::size_t at = c->frames_.load();
        for (jack_nframes_t i = 0; i < n && at < kCaptureFrames; ++i, ++at) {
            c->samples_[2 * at] = l[i];
            c->samples_[2 * at + 1] = r[i];
        }
        c->frames_.store(at);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    std::vector<float> samples_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<bool> recording_{false};
    std::atomic<std::uint64_t> xruns_{0};
};

std::vector<float> floats(const Audio& audio) {
    return std::vector<float>(audio.samples.begin(), audio.samples.end());
}

// What is wrong with the capture, or "": up to some frame the render without the change, from the
// start of a block on the render with it, to the bit.
std::string compare(const std::vector<float>& got, const std::vector<float>& plain,
                    const std::vector<float>& quieter) {
    // The capture may begin before the first processed block reaches the port: skip that silence, then
    // find where in the render the rest begins.
    std::size_t first = 0;
    while (first < kCaptureFrames && got[2 * first] == 0.0f && got[2 * first + 1] == 0.0f) ++first;
    if (first >= kCaptureFrames / 4) return "the capture is silent for " + std::to_string(first) + " frames";
    constexpr std::size_t kProbe = 64;
    std::size_t start = plain.size();
    for (std::size_t f = 0; f + kProbe < plain.size() / 2 && start == plain.size(); ++f) {
        if (std::equal(got.begin() + 2 * first, got.begin() + 2 * (first + kProbe), plain.begin() + 2 * f))
            start = f;
    }
    if (start == plain.size()) return "the captured audio is nowhere in the render";
    const std::size_t frames = kCaptureFrames - first;
    if (start + frames > plain.size() / 2) return "the capture ran past the file's first pass";

    std::size_t change = 0;
    while (change < frames && got[2 * (first + change)] == plain[2 * (start + change)] &&
           got[2 * (first + change) + 1] == plain[2 * (start + change) + 1])
        ++change;
    if (change == frames) return "the change was never heard";
    if ((start + change) % kBlock != 0)
        return "the change began inside a block, at frame " + std::to_string(start + change);
    std::size_t differing = 0;
    for (std::size_t i = change; i < frames; ++i) {
        differing += got[2 * (first + i)] != quieter[2 * (start + i)] ||
                     got[2 * (first + i) + 1] != quieter[2 * (start + i) + 1];
    }
    if (differing > 0) {
        return std::to_string(differing) + " of " + std::to_string(frames - change) +
               " frames after the change at frame " + std::to_string(start + change) + " differ";
    }
    return "";
}

TEST(HostPlayJack, PlaysWhatRenderWritesAndAChangeFromTheNextBlock) {
    const std::string server = "ferrox-play-" + std::to_string(getpid());
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    unsetenv("DISPLAY");
    ScratchDir dir;
    Child jackd(
        {"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", std::to_string(kRate), "-p", "1024"},
        dir.file("jackd.log"), false);
    if (!jackd.started()) GTEST_SKIP() << "jackd is not installed";
    std::unique_ptr<Capture> capture;
    for (int i = 0; i < 100 && !(capture && capture->open()); ++i) {
        std::this_thread::sleep_for(50ms);
        capture = std::make_unique<Capture>(server);
    }
    ASSERT_TRUE(capture && capture->open())
        << "the dummy JACK server did not start: " << readFile(dir.file("jackd.log"));

    // White-ish noise rather than tones, so that the capture's start is found in one place only.
    Audio noise;
    noise.channels = 2;
    noise.sampleRate = kRate;
    noise.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::uint32_t state = 12345;
    for (long long i = 0; i < 2 * kFileFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        noise.samples.push_back((static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.5);
    }
    const std::string in = dir.file("noise.wav");
    writeAudio(in, noise);
    const std::string block = std::to_string(kBlock);
    for (const auto& [name, extra] : {std::pair<std::string, std::string>{"plain.wav", "Output=0dB"},
                                      std::pair<std::string, std::string>{"quieter.wav", "Output=-12dB"}}) {
        const RunResult r = runHost({"render", KT27_PLUGIN, in, dir.file(name), "--block", block, "--set",
                                     "Hiss On=off", "--set", extra});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    const std::vector<float> plain = floats(readAudio(dir.file("plain.wav")));
    const std::vector<float> quieter = floats(readAudio(dir.file("quieter.wav")));

    // JACK without real-time scheduling on a busy machine may miss a cycle; a run in which the server
    // reports an xrun proves nothing either way and is repeated.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        capture = std::make_unique<Capture>(server);
        ASSERT_TRUE(capture->open());
        const std::string log = dir.file("play.log");
        std::string mismatch;
        {
            Child play({FERROX_HOST_EXE, "play", KT27_PLUGIN, in, "--block", block, "--set", "Hiss On=off",
                        "--audio", "jack"},
                       log, true);
            ASSERT_TRUE(play.started());
            bool connected = false;
            for (int i = 0; i < 500 && !connected; ++i) {
                std::this_thread::sleep_for(10ms);
                connected = capture->connectTo("ferrox-host");
            }
            ASSERT_TRUE(connected) << readFile(log);
            for (int i = 0; i < 1000 && capture->frames() < kCaptureFrames / 3; ++i)
                std::this_thread::sleep_for(10ms);
            ASSERT_GE(capture->frames(), kCaptureFrames / 3)
                << "nothing arrives from play: " << readFile(log);
            play.say("Output=-12dB");
            for (int i = 0; i < 1000 && capture->frames() < kCaptureFrames; ++i)
                std::this_thread::sleep_for(10ms);
            play.say("quit");
            EXPECT_EQ(play.wait(10s), 0) << readFile(log);
        }
        EXPECT_NE(readFile(log).find("settings  --set Output=-12dB --set 'Hiss On=off'"), std::string::npos)
            << readFile(log);
        ASSERT_EQ(capture->frames(), kCaptureFrames);
        mismatch = compare(capture->samples(), plain, quieter);
        if (capture->xruns() > 0) {
            std::printf("attempt %d: the JACK server reported %llu xruns (%s); once more\n", attempt,
                        static_cast<unsigned long long>(capture->xruns()),
                        mismatch.empty() ? "matched" : mismatch.c_str());
            continue;
        }
        EXPECT_EQ(mismatch, "");
        return;
    }
    GTEST_SKIP() << "the JACK server missed cycles in every attempt; nothing could be compared";
}

}  // namespace
}  // namespace ferrox::test
