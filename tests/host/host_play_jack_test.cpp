// ferrox-host play on a JACK server of the test's own (the dummy driver, no sound card) with a capture
// client of the test's own connected to its outputs. With the hiss off the effect is deterministic, so
// what JACK carried must be, to the bit, what `render` writes for the same file at the same block size
// (once the capture's start is found in it); and a parameter changed while playing must be heard from
// the effect's next block on: before it the render without the change, after it the render with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// A dummy JACK server of the test's own, a capture client on it and a noise file to play.
class PlayOnJack : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        jackd = std::make_unique<Child>(
            std::vector<std::string>{"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r",
                                     std::to_string(kRate), "-p", "1024"},
            dir.file("jackd.log"), false);
        if (!jackd->started()) GTEST_SKIP() << "jackd is not installed";
        for (int i = 0; i < 100 && !serverUp; ++i) {
            std::this_thread::sleep_for(50ms);
            serverUp = Capture(server).open();
        }
        ASSERT_TRUE(serverUp) << "the dummy JACK server did not start: " << readFile(dir.file("jackd.log"));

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
        writeAudio(in, noise);
        dry = floats(noise);
    }

    std::vector<float> render(const std::string& plugin, const std::string& name,
                              const std::string& setting) {
        const RunResult r = runHost({"render", plugin, in, dir.file(name), "--block", std::to_string(kBlock),
                                     "--set", "Hiss On=off", "--set", setting});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return floats(readAudio(dir.file(name)));
    }

    // Plays `plugin` with the hiss off, does `change` a second into the capture and `end` when it is
    // full; the capture must be `before` up to a block's start and `after` from there on. JACK without
    // real-time scheduling on a busy machine may miss a cycle: a run in which the server reports an
    // xrun proves nothing either way and is repeated. Answers the play's output.
    std::string playAndCompare(const std::string& plugin, const std::function<void(Child&)>& change,
                               const std::function<void(Child&)>& end, const std::vector<float>& before,
                               const std::vector<float>& after) {
        const std::string log = dir.file("play.log");
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            Capture capture(server);
            EXPECT_TRUE(capture.open());
            {
                Child play({FERROX_HOST_EXE, "play", plugin, in, "--block", std::to_string(kBlock), "--set",
                            "Hiss On=off", "--audio", "jack"},
                           log, true);
                EXPECT_TRUE(play.started());
                bool connected = false;
                for (int i = 0; i < 500 && !connected; ++i) {
                    std::this_thread::sleep_for(10ms);
                    connected = capture.connectTo("ferrox-host");
                }
                if (!connected) {
                    ADD_FAILURE() << "play's ports never appeared: " << readFile(log);
                    return readFile(log);
                }
                for (int i = 0; i < 1000 && capture.frames() < kCaptureFrames / 3; ++i)
                    std::this_thread::sleep_for(10ms);
                if (capture.frames() < kCaptureFrames / 3) {
                    ADD_FAILURE() << "nothing arrives from play: " << readFile(log);
                    return readFile(log);
                }
                change(play);
                for (int i = 0; i < 1000 && capture.frames() < kCaptureFrames; ++i)
                    std::this_thread::sleep_for(10ms);
                end(play);
                if (!typingFailed) {
                    EXPECT_EQ(play.wait(10s), 0) << readFile(log);
                }
            }
            if (typingFailed) {
                typingFailed = false;
                std::printf("attempt %d: nothing could be typed into the window; once more\n", attempt);
                continue;
            }
            if (requireEditor && readFile(log).find("editor    not shown") != std::string::npos) {
                // The X server turned the connection away (play then goes on in the terminal, as it
                // should): nothing was typed into a window, so the run proves nothing.
                std::printf("attempt %d: %s; once more\n", attempt, readFile(log).c_str());
                continue;
            }
            EXPECT_EQ(capture.frames(), kCaptureFrames);
            if (capture.frames() < kCaptureFrames) return readFile(log);
            const std::string mismatch = compare(capture.samples(), before, after);
            if (capture.xruns() > 0) {
                std::printf("attempt %d: the JACK server reported %llu xruns (%s); once more\n", attempt,
                            static_cast<unsigned long long>(capture.xruns()),
                            mismatch.empty() ? "matched" : mismatch.c_str());
                continue;
            }
            EXPECT_EQ(mismatch, "");
            return readFile(log);
        }
        skipped = true;
        return readFile(log);
    }

    const std::string server = "ferrox-play-" + std::to_string(getpid());
    ScratchDir dir;
    const std::string in = dir.file("noise.wav");
    std::vector<float> dry;
    std::unique_ptr<Child> jackd;
    bool serverUp = false;
    bool requireEditor = false;  // a run without the editor's window proves nothing
    bool typingFailed = false;   // xdotool could not type into the window
    bool skipped = false;        // no attempt proved anything (xruns, no window)
};

TEST_F(PlayOnJack, PlaysWhatRenderWritesAndAChangeFromTheNextBlock) {
    const std::vector<float> plain = render(KT27_PLUGIN, "plain.wav", "Output=0dB");
    const std::vector<float> quieter = render(KT27_PLUGIN, "quieter.wav", "Output=-12dB");
    const std::string log = playAndCompare(
        KT27_PLUGIN, [](Child& play) { play.say("Output=-12dB"); }, [](Child& play) { play.say("quit"); },
        plain, quieter);
    if (skipped) GTEST_SKIP() << "the JACK server missed cycles in every attempt; nothing could be compared";
    EXPECT_NE(log.find("settings  --set Output=-12dB --set 'Hiss On=off'"), std::string::npos) << log;

    // A rate the server does not run at is refused in one line before anything plays.
    const std::string other = dir.file("other-rate.wav");
    writeAudio(other, makeSignal(2, 44100, 4410, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    Child refused({FERROX_HOST_EXE, "play", KT27_PLUGIN, other, "--audio", "jack"}, dir.file("refused.log"),
                  false);
    EXPECT_EQ(refused.wait(10s), 1);
    EXPECT_EQ(
        readFile(dir.file("refused.log")),
        "ferrox-host play: cannot play: JACK plays at 48000 Hz, not at the files' 44100 Hz (start the JACK "
        "server at that rate)\n");
}

// On a terminal: a status line, single keys without Enter (space pauses, q ends), and the terminal's
// own settings back afterwards.
TEST_F(PlayOnJack, KeysOnATerminal) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(FERROX_HOST_EXE, FERROX_HOST_EXE, "play", KT27_PLUGIN, in.c_str(), "--audio", "jack",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::string seen;
    auto readFor = [&](std::chrono::milliseconds limit, const std::string& until) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && seen.find(until) == std::string::npos) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char bytes[512];
            const ssize_t got = read(master, bytes, sizeof bytes);
            if (got <= 0) break;
            seen.append(bytes, static_cast<std::size_t>(got));
        }
        return seen.find(until) != std::string::npos;
    };
    ASSERT_TRUE(readFor(10s, "xruns")) << seen;  // the status line is drawn
    termios during{};
    ASSERT_EQ(tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    ASSERT_EQ(write(master, " ", 1), 1);
    EXPECT_TRUE(readFor(5s, "paused")) << seen;
    ASSERT_EQ(write(master, "q", 1), 1);
    EXPECT_TRUE(readFor(10s, "settings  (the fresh effect's)")) << seen;
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 500 && !exited; ++i) {
        exited = waitpid(pid, &status, WNOHANG) == pid;
        if (!exited) std::this_thread::sleep_for(10ms);
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(exited && WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), ICANON | ECHO) << "the terminal keeps play's settings";
    close(slave);
    close(master);
}

// The keys reach play from the editor's own window: b switches to the dry signal from the next
// block, q ends it.
TEST_F(PlayOnJack, KeysInTheEditorWindow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display for the editor window";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    const std::vector<float> plain = render(KT27G_PLUGIN, "plain.wav", "Output=0dB");
    requireEditor = true;
    // The window is there once audio flows; a search may still miss it for a moment.
    auto key = [this](const char* which) {
        const std::string command =
            std::string("xdotool search --onlyvisible --name '^KT27-G Tape Recorder$' key --window %1 ") +
            which + " 2>/dev/null";
        int status = -1;
        for (int i = 0; i < 30 && status != 0; ++i) {
            status = std::system(command.c_str());
            if (status != 0) std::this_thread::sleep_for(100ms);
        }
        if (status != 0) {
            // The X server would not serve xdotool: nothing was typed, the run proves nothing.
            typingFailed = true;
            std::printf("%s failed\n", command.c_str());
        }
    };
    const std::string log = playAndCompare(
        KT27G_PLUGIN, [&](Child&) { key("b"); }, [&](Child&) { key("q"); }, plain, dry);
    if (skipped)
        GTEST_SKIP() << "no attempt had the editor's window, typing into it and every JACK cycle: " << log;
    EXPECT_NE(log.find("keys      space pauses, b toggles the bypass, q ends (also in the editor's window)"),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace ferrox::test
