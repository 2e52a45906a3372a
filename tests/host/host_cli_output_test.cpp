// What `ferrox-host render` does to the files it writes: cp's rights and link semantics (checked as an
// unprivileged user, for whom a read-only file really is read-only), nothing left behind when it
// fails or is interrupted, the format chosen by the extension, and several inputs into one folder.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/host/host_test_support.h"

namespace ferrox::test {
namespace {

namespace fs = std::filesystem;

// The gain defaults to 0.5 and the plug-in multiplies by twice the gain, so a render without --set
// leaves the samples as they were.
const std::string kGain = FAKE_GAIN_PLUGIN;
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// lstat looks at the path itself and does not follow a link, so callers pass the resolved target.
// The mask keeps the permission, set-id and sticky bits and drops the file type. A path that does
// not exist gives 0.
unsigned modeOf(const std::string& path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0 ? static_cast<unsigned>(s.st_mode & 07777) : 0u;
}

// Names in `folder` other than `keep`: what a render may have left behind.
std::vector<std::string> strays(const std::string& folder, const std::vector<std::string>& keep) {
    // Looks at one folder level and compares whole names. With an empty `keep` it lists
    // everything, which is how the permission test takes its snapshot before a render.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) found.push_back(name);
    }
    return found;
}

// GoogleTest builds a new fixture object for each test, so no test sees another's folder or input.
class RenderOutput : public ::testing::Test {
  protected:
    ScratchDir dir;
    // Initialized through dir.file, so `dir` has to stay declared above this member.
    std::string in = dir.file("in.wav");
    void SetUp() override { writeAudio(in, makeSignal(2, 44100, 2000, kFloatWav)); }
};

// Each case prepares the output's surroundings in `work` (a folder the unprivileged user owns), renders
// to work/out.wav as that user, and checks the outcome as cp would have it.
TEST_F(RenderOutput, RightsAndLinksAsCpHasThem) {
    User user;
    std::string why;
    // Root is not held back by mode bits, so the refusal cases would prove nothing without another
    // user to run as.
    if (!unprivilegedUser(user, why))
        GTEST_SKIP() << "no unprivileged user for the permission cases: " << why;
    const std::string old = "old contents\n";
    struct Case {
        const char* name;
        // May run in a forked child, so it can hand on its work only through the file system.
        // Variables it changed would be lost to the parent.
        std::function<void(const std::string& work)> prepare;
        bool written;         // the render succeeds and the target holds it
        const char* message;  // on failure, part of the one-line error
        // 0 means there is no target to look at, and the mode check is skipped.
        unsigned mode;        // the target's mode afterwards
    };
    const Case cases[] = {
        {"new file", [](const std::string&) {}, true, "", 0644},
        {"existing file keeps its mode",
         [&](const std::string& w) {
             writeFile(w + "/out.wav", old);
             // With the umask set below, a newly created file would get 0644. 0640 therefore shows
             // whether the old file's mode really survived the render.
             chmod((w + "/out.wav").c_str(), 0640);
         },
         true, "", 0640},
        {"read-only file is refused",
         [&](const std::string& w) {
             writeFile(w + "/out.wav", old);
             chmod((w + "/out.wav").c_str(), 0444);
         },
         false, "cannot write ", 0444},
        {"writable file in a read-only folder is written",
         [&](const std::string& w) {
             writeFile(w + "/out.wav", old);
             chmod((w + "/out.wav").c_str(), 0666);
             // Comes last, since out.wav could not be created once the folder is read-only. Such a
             // folder forbids new names in it, but a file already there can still be opened for
             // writing, so the host has to manage without a temporary file beside the output.
             chmod(w.c_str(), 0555);
         },
         true, "", 0666},
        {"new file in a read-only folder is refused", [](const std::string& w) { chmod(w.c_str(), 0555); },
         false, "Permission denied", 0},
        {"symbolic link is written through",
         [&](const std::string& w) {
             writeFile(w + "/target.wav", old);
             // The link text is relative and is resolved against the folder holding the link,
             // which is why the test later joins it to `work`.
             symlink("target.wav", (w + "/out.wav").c_str());
         },
         true, "", 0644},
        {"link to a read-only file is refused",
         [&](const std::string& w) {
             writeFile(w + "/target.wav", old);
             chmod((w + "/target.wav").c_str(), 0444);
             symlink("target.wav", (w + "/out.wav").c_str());
         },
         false, "Permission denied", 0444},
        {"dangling link is refused",
         [](const std::string& w) { symlink("nowhere.wav", (w + "/out.wav").c_str()); }, false,
         "a symbolic link to a file that does not exist", 0},
        {"hard-linked file is written in place",
         [&](const std::string& w) {
             writeFile(w + "/out.wav", old);
             // Both names share one inode. Had the host renamed a new file over out.wav,
             // other-name.wav would keep the old contents and the comparison after the render
             // would fail.
             link((w + "/out.wav").c_str(), (w + "/other-name.wav").c_str());
         },
         true, "", 0644},
        {"the user's out.wav.partial is left alone",
         [&](const std::string& w) { writeFile(w + "/out.wav.partial", old); }, true, "", 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        scratch.handTo(user);
        const std::string work = scratch.path();
        const std::string input = work + "/in.wav";
        // Copied before the preparation, which may take away write access to the folder.
        fs::copy_file(in, input);
        chmod(input.c_str(), 0644);
        // Child processes inherit the umask. A file created with the usual 0666 then ends as 0666
        // & ~022 = 0644, the mode the new-file cases expect.
        umask(022);
        const bool asRoot = getuid() == 0;
        // Prepared as that user, so that the files are the user's own.
        if (asRoot) {
            // Giving up root cannot be undone within a process, so a child does it and the parent
            // stays root for the remaining cases.
            const pid_t child = fork();
            if (child == 0) {
                // The group goes first, because after setuid the process no longer has the right
                // to change it. _exit ends the child without running the exit handlers or flushing
                // the buffers it copied from the test process.
                if (setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(1);
                c.prepare(work);
                _exit(0);
            }
            int status = 0;
            // Waits until the preparation is finished, as the lines below inspect the folder it
            // leaves.
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            c.prepare(work);
        }
        const std::string out = work + "/out.wav";
        // Follows one link level by hand, so a dangling link still yields the path of its missing
        // target.
        const std::string target = fs::is_symlink(out) ? work + "/" + fs::read_symlink(out).string() : out;
        // Recorded before the render, to notice afterwards if the link was replaced by a regular
        // file.
        const bool wasLink = fs::is_symlink(out);
        // Empty when there is no target, which also turns off the check for unchanged contents
        // below.
        const std::string before = fs::is_regular_file(target) ? readFile(target) : "";
        const std::vector<std::string> present = strays(work, {});

        const RunResult r = runHostAs(user, {"render", sharedCopy(kGain), input, out});
        // Gives the owner write access to the folder again, which removing its entries requires.
        chmod(work.c_str(), 0755);
        if (c.written) {
            ASSERT_EQ(r.exitCode, 0) << r.err;
            // Holds exactly because the default gain makes the factor 1 and the output is float
            // like the input.
            EXPECT_EQ(readAudio(target).samples, readAudio(input).samples);
            EXPECT_EQ(fs::is_symlink(out), wasLink);
            if (fs::exists(work + "/other-name.wav")) {
                EXPECT_EQ(readFile(work + "/other-name.wav"), readFile(out));
            }
            if (fs::exists(work + "/out.wav.partial")) {
                EXPECT_EQ(readFile(work + "/out.wav.partial"), old);
            }
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.errLines(), 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            if (!before.empty()) {
                EXPECT_EQ(readFile(target), before);
            }
        }
        if (c.mode != 0) {
            EXPECT_EQ(modeOf(target), c.mode);
        }
        std::vector<std::string> expected = present;
        // The render may add one name, out.wav, and only if it was not there before. Behind a link
        // the name exists already and the data goes to the target.
        if (c.written && !wasLink && std::find(present.begin(), present.end(), "out.wav") == present.end()) {
            expected.push_back("out.wav");
        }
        EXPECT_EQ(strays(work, expected), std::vector<std::string>{}) << "left behind";
        EXPECT_EQ(r.out.find("rendered") != std::string::npos, c.written) << r.out;
    }
}

// SIGINT and SIGTERM during a long render: the output keeps its old contents and nothing is left.
TEST_F(RenderOutput, InterruptedRenderLeavesNothingBehind) {
    const std::string longInput = dir.file("long.wav");
    // 48000 * 30 is 1,440,000 frames. With --block 1 below, each frame is a block of its own,
    // which keeps the host busy long enough for the signal to arrive in the middle.
    writeAudio(longInput, makeSignal(2, 48000, 48000 * 30, kFloatWav));
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ScratchDir work;
        const std::string out = work.file("out.wav");
        writeFile(out, "old contents\n");
        HostProcess host({"render", kGain, longInput, out, "--block", "1"});
        // The render has begun once its temporary file exists beside the output.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The deadline keeps the test from hanging if the host ends early or never creates its
        // file. The assertion after the loop then fails before any signal is sent.
        while (strays(work.path(), {"out.wav"}).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(strays(work.path(), {"out.wav"}).size(), 1u);
        host.signal(signal);
        const RunResult r = host.wait();
        // The host has to end by the signal itself, so that its parent sees an interruption and
        // not an ordinary exit code.
        EXPECT_EQ(r.signal, signal) << "exit " << r.exitCode << ": " << r.err;
        EXPECT_EQ(readFile(out), "old contents\n");
        EXPECT_EQ(strays(work.path(), {"out.wav"}), std::vector<std::string>{});
    }
}

TEST_F(RenderOutput, FormatFollowsTheExtension) {
    const struct {
        const char* name;
        int format;
    } written[] = {
        {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}, {"out.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"out.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},  {"out.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"out.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT},  {"out.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT},
        {"out.aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    };
    const std::string in48 = dir.file("in48.wav");
    writeAudio(in48, makeSignal(2, 48000, 4800, kFloatWav));  // Opus takes 48 kHz, not 44.1
    for (const auto& c : written) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file(c.name);
        const RunResult r = runHost({"render", kGain, in48, out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // libsndfile wants the format field to be 0 when opening for reading, except for raw
        // files, so the struct is zeroed.
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // `info` is the test's own copy and stays valid after closing. Closing before the checks
        // leaves no handle open if one fails.
        sf_close(file);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.channels, 2);
    }
    // An unknown extension, none at all, and two that belong to other kinds of file.
    for (const char* name : {"out.xyz", "out", "out.mp4", "out.png"}) {
        SCOPED_TRACE(name);
        const std::string out = dir.file(name);
        const RunResult r = runHost({"render", kGain, in, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(r.err.rfind("ferrox-host render: cannot write " + out + ": it has ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(".wav .wave .flac .aif .aiff .aifc .ogg .oga .opus .mp3"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fileExists(out));
    }
}

// Several inputs (or one) into a folder: each under its own name, as rendered alone.
TEST_F(RenderOutput, SeveralInputsIntoAFolder) {
    const std::string second = dir.file("second.flac");
    // Differs from the first input in channels, rate, length and encoding, so a setting carried
    // over from one file to the next would show against the file rendered alone.
    writeAudio(second, makeSignal(1, 22050, 999, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    fs::create_directory(dir.file("rendered"));
    const RunResult r = runHost({"render", kGain, in, second, dir.file("rendered"), "--set", "Gain=0.25"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(linesStartingWith(r.out, "wrote").size(), 2u) << r.out;
    for (const std::string& source : {in, second}) {
        const std::string name = fs::path(source).filename().string();
        const std::string alone = dir.file("alone-" + name);
        ASSERT_EQ(runHost({"render", kGain, source, alone, "--set", "Gain=0.25"}).exitCode, 0);
        const Audio rendered = readAudio(dir.file("rendered/" + name));
        EXPECT_EQ(rendered.format, readAudio(source).format) << name;
        EXPECT_EQ(rendered.samples, readAudio(alone).samples) << name;
    }

    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } refused[] = {
        {{in, second, dir.file("no-folder")},
         2,
         "with several inputs the last argument must be an existing folder"},
        {{in, in, dir.file("rendered")}, 1, "two inputs would be written to"},
        {{in, second, dir.file("rendered"), "--save-chunk", dir.file("c.bin")},
         2,
         "--save-chunk takes a single input"},
        {{in, dir.file("missing.wav"), dir.file("rendered")}, 1, "missing.wav: no such file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        // Earlier renders left files here, so the folder is made anew. Otherwise the emptiness
        // check at the end of the loop would fail on those.
        fs::remove_all(dir.file("rendered"));
        fs::create_directory(dir.file("rendered"));
        std::vector<std::string> command{"render", kGain};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const RunResult refusal = runHost(command);
        EXPECT_EQ(refusal.exitCode, c.exitCode);
        EXPECT_EQ(refusal.errLines(), 1) << refusal.err;
        EXPECT_NE(refusal.err.find(c.message), std::string::npos) << refusal.err;
        EXPECT_TRUE(fs::is_empty(dir.file("rendered")));  // every input is checked before any is written
    }
}

}  // namespace
}  // namespace ferrox::test
