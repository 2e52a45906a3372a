// What `ferrox-host render` does when writing goes wrong: a full disk (a small tmpfs, when the suite runs
// as root), a signal during the copy into a hard-linked file, several renders into one file at once, an
// output that is another file of the command, a pipe as input, and memory with a high resampling ratio.
// In every case the old file is byte-identical or the new one complete, nothing is left behind, and the
// exit status tells the truth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "tests/host/host_test_support.h"

namespace ferrox::test {
namespace {

namespace fs = std::filesystem;

const std::string kGain = FAKE_GAIN_PLUGIN;

// Names in `folder` other than `keep`: what a render may have left behind.
std::vector<std::string> strays(const std::string& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) found.push_back(name);
    }
    return found;
}

// TMPDIR for the host while the object lives: where a file in a folder it may not write is made first.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        chmod(folder_.path().c_str(), 01777);
        setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    ~TemporaryFolder() { unsetenv("TMPDIR"); }
    const std::string& path() const { return folder_.path(); }

  private:
    ScratchDir folder_;
};

// Runs `command` as `user`, with the files of `prepare` made as that user so that they are its own.
void asUser(const User& user, const std::function<void()>& prepare) {
    if (getuid() != 0) {
        prepare();
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(1);
        umask(022);
        prepare();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class FileSafety : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string in = dir.file("in.wav");
    void SetUp() override {
        chmod(dir.path().c_str(), 0755);
        writeAudio(in, makeSignal(2, 48000, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        chmod(in.c_str(), 0644);
    }
};

enum class Layout { fresh, overwrite, hardLinked, readOnlyFolder };

// A full disk, and one with room for the new file once but not twice, against each way the output can
// stand and the formats whose encoders differ in how they write (MP3's and PAF's ignore short writes).
TEST_F(FileSafety, FullDiskKeepsTheOldFileOrWritesTheWholeNewOne) {
    User user;
    std::string why;
    if (!unprivilegedUser(user, why)) GTEST_SKIP() << "no unprivileged user: " << why;
    {
        SmallDisk probe(4096);
        if (!probe.mounted()) GTEST_SKIP() << probe.why();
    }
    const std::string old(4000, 'o');
    const struct {
        const char* name;
        Layout layout;
    } layouts[] = {{"fresh", Layout::fresh},
                   {"overwrite", Layout::overwrite},
                   {"hard-linked", Layout::hardLinked},
                   {"read-only folder", Layout::readOnlyFolder}};
    for (const char* ext : {"wav", "flac", "mp3", "paf"}) {
        const std::string reference = dir.file(std::string("reference.") + ext);
        ASSERT_EQ(runHost({"render", kGain, in, reference}).exitCode, 0);
        const std::string expected = readFile(reference);
        for (const auto& l : layouts) {
            // Room for one copy: enough for the temporary file, but not for a copy into a hard link.
            for (const bool roomForOne : {false, true}) {
                SCOPED_TRACE(std::string(ext) + ", " + l.name +
                             (roomForOne ? ", room for one copy" : ", full"));
                SmallDisk disk(expected.size() * 3 + 65536);
                ASSERT_TRUE(disk.mounted()) << disk.why();
                const std::string work = disk.file("work");
                fs::create_directory(work);
                ASSERT_EQ(chown(work.c_str(), user.uid, user.gid), 0);
                const std::string out = work + "/out." + ext;
                const std::string other = work + "/other-name";
                asUser(user, [&] {
                    if (l.layout != Layout::fresh) writeFile(out, old);
                    if (l.layout == Layout::hardLinked) link(out.c_str(), other.c_str());
                    if (l.layout == Layout::readOnlyFolder) {
                        chmod(out.c_str(), 0666);
                        chmod(work.c_str(), 0555);
                    }
                });
                disk.fill(roomForOne ? expected.size() + expected.size() / 2 : 0);
                TemporaryFolder temporary;
                const RunResult r = runHostAs(user, {"render", sharedCopy(kGain), in, out});
                const bool written = roomForOne && l.layout != Layout::hardLinked;
                if (written) {
                    EXPECT_EQ(r.exitCode, 0) << r.err;
                    EXPECT_TRUE(readFile(out) == expected) << "the new file is not complete";
                } else {
                    EXPECT_EQ(r.exitCode, 1) << r.out;
                    EXPECT_EQ(r.errLines(), 1) << r.err;
                    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
                    EXPECT_EQ(r.out.find("wrote"), std::string::npos) << r.out;
                    if (l.layout == Layout::fresh) {
                        EXPECT_FALSE(fileExists(out));
                    } else {
                        EXPECT_TRUE(readFile(out) == old) << "the old file was changed";
                    }
                }
                if (l.layout == Layout::hardLinked) {
                    EXPECT_TRUE(readFile(other) == readFile(out));
                }
                chmod(work.c_str(), 0755);
                EXPECT_EQ(strays(work, {"out." + std::string(ext), "other-name"}),
                          std::vector<std::string>{});
                EXPECT_EQ(strays(temporary.path(), {}), std::vector<std::string>{});
            }
        }
    }
}

// SIGINT at a random moment of the copy of the new contents into a hard-linked file (which a rename
// would split from its other name): the whole new contents, and no temporary file. The input is 24-bit
// PCM, as a float WAV carries the time it was written (its PEAK chunk) and no two would be equal.
TEST_F(FileSafety, InterruptedCopyIntoAHardLinkedFile) {
    const std::string longInput = dir.file("long.wav");
    writeAudio(longInput, makeSignal(2, 48000, 48000 * 20, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    ScratchDir work;
    const std::string out = work.file("out.wav");
    const std::string other = work.file("other-name.wav");
    const std::string old = "old contents\n";
    const std::string reference = dir.file("reference.wav");
    ASSERT_EQ(runHost({"render", kGain, longInput, reference}).exitCode, 0);
    const std::string expected = readFile(reference);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The copy of these 5.8 MB takes a few milliseconds, most of it in the flush to disk.
    std::uniform_int_distribution<int> moment(0, 4000);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(out);
        fs::remove(other);
        writeFile(out, old);
        ASSERT_EQ(link(out.c_str(), other.c_str()), 0);
        HostProcess host({"render", kGain, longInput, out});
        // The copy has begun when the target's size changes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        struct stat status {};
        while (stat(out.c_str(), &status) == 0 && static_cast<std::size_t>(status.st_size) == old.size() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        host.signal(SIGINT);
        const RunResult r = host.wait();
        const std::string now = readFile(out);
        EXPECT_TRUE(now == expected) << "a file of " << now.size() << " bytes";
        // Ended by the signal once the copy was done, or at its end when the signal came too late.
        EXPECT_TRUE(r.signal == SIGINT || r.exitCode == 0) << "exit " << r.exitCode << ": " << r.err;
        EXPECT_TRUE(readFile(other) == now);
        EXPECT_EQ(strays(work.path(), {"out.wav", "other-name.wav"}), std::vector<std::string>{});
    }
}

// A file that must be written in place (it has other hard links) on a file system that cannot reserve
// the space for it is refused before the render, with the reason, and nothing is left behind.
TEST_F(FileSafety, UnprotectableTargetIsRefusedUpFront) {
    SmallDisk disk(0, "ramfs");
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string out = disk.file("out.wav");
    writeFile(out, "old contents\n");
    ASSERT_EQ(link(out.c_str(), disk.file("other-name.wav").c_str()), 0);
    const RunResult r = runHost({"render", kGain, in, out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errLines(), 1) << r.err;
    EXPECT_NE(r.err.find("it has other hard links, so it must be written in place, but its file system "
                         "cannot reserve space ahead"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("rendered"), std::string::npos) << r.out;
    EXPECT_EQ(readFile(out), "old contents\n");
    EXPECT_EQ(strays(disk.file(""), {"out.wav", "other-name.wav"}), std::vector<std::string>{});
}

// Four renders at once into one hard-linked file: each completes, and the file is one of them, whole.
TEST_F(FileSafety, ConcurrentRendersIntoOneHardLinkedFile) {
    const std::string input = dir.file("four.wav");
    writeAudio(input, makeSignal(2, 48000, 48000 * 15, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
    const std::vector<std::string> gains = {"Gain=0.1", "Gain=0.2", "Gain=0.3", "Gain=0.4"};
    std::vector<std::string> renders;
    for (const std::string& gain : gains) {
        const std::string reference = dir.file("reference-" + gain + ".wav");
        ASSERT_EQ(runHost({"render", kGain, input, reference, "--set", gain}).exitCode, 0);
        renders.push_back(readFile(reference));
    }
    ScratchDir work;
    const std::string out = work.file("out.wav");
    const std::string other = work.file("other-name.wav");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(out);
        fs::remove(other);
        writeFile(out, "old contents\n");
        ASSERT_EQ(link(out.c_str(), other.c_str()), 0);
        std::vector<std::unique_ptr<HostProcess>> hosts;
        for (const std::string& gain : gains) {
            hosts.push_back(std::make_unique<HostProcess>(
                std::vector<std::string>{"render", kGain, input, out, "--set", gain}));
        }
        for (auto& host : hosts) {
            const RunResult r = host->wait();
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        const std::string now = readFile(out);
        EXPECT_NE(std::find(renders.begin(), renders.end(), now), renders.end())
            << "a file of " << now.size() << " bytes that is none of the renders";
        EXPECT_TRUE(readFile(other) == now);
        EXPECT_EQ(strays(work.path(), {"out.wav", "other-name.wav"}), std::vector<std::string>{});
    }
}

// No file the command names is written unless it is an output, also not through a link.
TEST_F(FileSafety, OnlyOutputsAreWritten) {
    ScratchDir work;
    const std::string plugin = work.file("plugin.so");
    fs::copy_file(kGain, plugin);
    const std::string state = work.file("state.raw");
    const std::string chunk(28, '\0');  // the size of the fake plug-in's chunk
    writeFile(state, chunk);
    const std::string input = work.file("in.wav");
    fs::copy_file(in, input);
    ASSERT_EQ(link(input.c_str(), work.file("input-link.wav").c_str()), 0);
    ASSERT_EQ(symlink("plugin.so", work.file("plugin-link").c_str()), 0);
    ASSERT_EQ(link(state.c_str(), work.file("state-link.raw").c_str()), 0);
    const std::string out = work.file("out.wav");
    const std::vector<std::string> names = {"plugin.so",      "state.raw",   "in.wav",
                                            "input-link.wav", "plugin-link", "state-link.raw"};
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{input, state, "--chunk", state}, "the output " + state + " is the chunk file"},
        {{input, work.file("state-link.raw"), "--chunk", state}, "is the chunk file"},
        {{input, out, "--save-chunk", plugin}, "the chunk file " + plugin + " is the plug-in"},
        {{input, out, "--save-chunk", work.file("plugin-link")}, "is the plug-in"},
        {{input, plugin}, "is the plug-in"},
        {{input, work.file("input-link.wav")}, "is the input file"},
        {{input, out, "--save-chunk", work.file("input-link.wav")}, "is the input file"},
        {{input, out, "--save-chunk", work.file("./out.wav")}, "are the same file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::map<std::string, std::string> before;
        for (const std::string& name : names) before[name] = readFile(work.file(name));
        std::vector<std::string> command{"render", plugin};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const RunResult r = runHost(command);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        for (const std::string& name : names) EXPECT_TRUE(readFile(work.file(name)) == before[name]) << name;
        EXPECT_EQ(strays(work.path(), names), std::vector<std::string>{});
    }
}

// A pipe or a device as any file the command reads (input, chunk, preset, plug-in) is refused at once,
// with or without a writer at its other end.
TEST_F(FileSafety, PipesAreRefusedAtOnce) {
    ScratchDir work;
    const std::string fifo = work.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = work.file("out.wav");
    const std::string wav = readFile(in);
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool writer;
        const char* message;
    } cases[] = {
        {"a named pipe without a writer", {kGain, fifo, out}, false, "it is a pipe"},
        {"a named pipe with a writer", {kGain, fifo, out}, true, "it is a pipe"},
        {"the standard input, here /dev/null", {kGain, "/dev/stdin", out}, false, "not a regular file"},
        {"a pipe as the chunk file", {kGain, in, out, "--chunk", fifo}, false, "not a regular file"},
        {"a pipe as the preset file", {kGain, in, out, "--preset", fifo}, false, "not a regular file"},
        {"a pipe as the plug-in", {fifo, in, out}, false, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t writer = -1;
        if (c.writer) {
            writer = fork();
            if (writer == 0) {
                signal(SIGPIPE, SIG_IGN);
                const int fd = open(fifo.c_str(), O_WRONLY);
                if (fd >= 0 && ::write(fd, wav.data(), wav.size()) < 0) _exit(1);
                _exit(0);
            }
        }
        std::vector<std::string> command{"render"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const RunResult r = runHostWithin(command, 10.0);
        EXPECT_FALSE(r.timedOut) << "still waiting after 10 s";
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists(out));
        if (writer > 0) {
            // Our open of the pipe let the writer's open go through; ours closed, its write fails.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            int status = 0;
            while (waitpid(writer, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            kill(writer, SIGKILL);
            waitpid(writer, &status, 0);
        }
    }
}

// A printout that does not reach its file (the standard output on a full disk) fails the command, also
// when the output file itself was written.
TEST_F(FileSafety, AStandardOutputThatCannotBeWrittenIsAFailure) {
    if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string err = dir.file("stderr");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", kGain}, {"render", kGain, in, dir.file("out.wav")}}) {
        SCOPED_TRACE(args.front());
        std::string line = std::string("'") + FERROX_HOST_EXE + "'";
        for (const std::string& a : args) line += " '" + a + "'";
        line += " >/dev/full 2>'" + err + "'";
        const int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string message = readFile(err);
        EXPECT_NE(message.find("cannot write the standard output: No space left on device"),
                  std::string::npos)
            << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

// Memory is bounded by the block, whatever the resampling ratio: a large block at a ratio of 192 takes
// less than twice what the default one does, and a file rate too low to resample from is refused.
TEST_F(FileSafety, ResamplingMemoryIsBoundedByTheBlock) {
    const std::string low = dir.file("8k.wav");
    writeAudio(low, makeSignal(2, 8000, 8000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const RunResult small = runHost({"render", kGain, low, dir.file("a.wav"), "--rate", "1536000"});
    ASSERT_EQ(small.exitCode, 0) << small.err;
    const RunResult large =
        runHost({"render", kGain, low, dir.file("b.wav"), "--rate", "1536000", "--block", "65536"});
    ASSERT_EQ(large.exitCode, 0) << large.err;
    EXPECT_LT(large.peakKilobytes, 2 * small.peakKilobytes)
        << "block 65536: " << large.peakKilobytes << " kB, block 512: " << small.peakKilobytes << " kB";
    EXPECT_EQ(readAudio(dir.file("a.wav")).frames(), 8000);

    const std::string oneHertz = dir.file("1hz.wav");
    writeAudio(oneHertz, makeSignal(1, 1, 500, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const RunResult refused =
        runHostWithin({"render", kGain, oneHertz, dir.file("c.wav"), "--rate", "192000"}, 20);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errLines(), 1) << refused.err;
    EXPECT_NE(refused.err.find("has a sample rate of 1 Hz; --rate needs a file of at least 1000 Hz"),
              std::string::npos)
        << refused.err;
}

// Every extension offered writes a file that reads back, or is refused up front for the channels and
// rate it cannot hold; none fails only once the render is done.
TEST_F(FileSafety, OffersOnlyFormatsThatWrite) {
    const RunResult list = runHost({"render", kGain, in, dir.file("out.xyz")});
    const std::string marker = "it writes ";
    const std::size_t at = list.err.find(marker);
    ASSERT_NE(at, std::string::npos) << list.err;
    std::vector<std::string> extensions;
    std::istringstream words(list.err.substr(at + marker.size()));
    for (std::string word; words >> word;) extensions.push_back(word.substr(1));
    ASSERT_GE(extensions.size(), 10u) << list.err;
    const std::string mono = dir.file("mono.wav");
    writeAudio(mono, makeSignal(1, 48000, 4800, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    for (const std::string& ext : extensions) {
        SCOPED_TRACE(ext);
        const std::string out = dir.file("out." + ext);
        const RunResult r = runHost({"render", kGain, mono, out});
        if (r.exitCode != 0) {
            EXPECT_NE(r.err.find("files cannot hold 1 channel at 48000 Hz"), std::string::npos) << r.err;
            EXPECT_FALSE(fileExists(out));
            continue;
        }
        if (ext == "raw") continue;  // no header to read it back by
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file != nullptr) sf_close(file);
        EXPECT_EQ(info.channels, 1);
    }
}

}  // namespace
}  // namespace ferrox::test
