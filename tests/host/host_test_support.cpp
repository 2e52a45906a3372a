/*
 * Runs the host binary as a child process and hands back its exit status, output and peak memory,
 * next to helpers for scratch folders, small disks and audio files. A run has two halves:
 * startHost forks with stdout and stderr sent to files in a capture folder, and waitForHost reaps
 * the child and reads those files back. The runHost functions do both in one call, while
 * HostProcess keeps them apart so that a test can send signals in between. The capture folder must
 * exist until the wait has returned.
 */
#include "tests/host/host_test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace ferrox::test {

// Counts newlines, plus one for a last line that lacks its own: "a\nb" gives 2, "a\n" gives 1 and
// empty output gives 0.
int RunResult::errLines() const {
    int lines = 0;
    for (char c : err) lines += c == '\n' ? 1 : 0;
    if (!err.empty() && err.back() != '\n') ++lines;
    return lines;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ferrox-host-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so after the call the pattern holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

void ScratchDir::handTo(const User& user) const {
    if (chown(path_.c_str(), user.uid, user.gid) != 0) ADD_FAILURE() << "chown " << path_ << " failed";
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string sharedCopy(const std::string& file) {
    if (getuid() != 0) return file;
    // One folder for the whole test program, removed at its end; a copy per file.
    static const ScratchDir folder;
    // Maps each source path to its copy. The lock covers the lookup and the copying, so two
    // threads asking for the same file get one copy.
    static std::map<std::string, std::string> copies;
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    const auto known = copies.find(file);
    if (known != copies.end()) return known->second;
    // mkdtemp creates the folder with mode 0700, which would keep the other user from reaching the
    // copies.
    chmod(folder.path().c_str(), 0755);
    // The running number keeps files of the same name from different folders apart, as in "0-name"
    // and "1-name".
    const std::string copy =
        folder.file(std::to_string(copies.size()) + "-" + std::filesystem::path(file).filename().string());
    std::error_code ec;
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec);
    // A failed copy is not entered in the map, so the next call for this file tries again.
    if (ec || chmod(copy.c_str(), 0755) != 0) {
        ADD_FAILURE() << "cannot copy " << file << " to " << copy << ": " << ec.message();
        return file;
    }
    copies.emplace(file, copy);
    return copy;
}

namespace {

// Starts the host with stdout and stderr into files of `captureDir`, as `user` when given; the pid, or
// -1. The child drops its privileges after opening the files and before it runs the host.
pid_t startHost(const std::vector<std::string>& args, const std::string& captureDir, const User* user) {
    // Another user runs a copy: the build tree may lie where only root may look.
    std::vector<std::string> all{user != nullptr ? sharedCopy(FERROX_HOST_EXE) : FERROX_HOST_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer into the strings of `all`, which must not change until execve. The list
    // and both paths are built before the fork, which leaves the child little but system calls.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = captureDir + "/stdout";
    const std::string errPath = captureDir + "/stderr";

    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Input comes from /dev/null, so a read ends at once. Status 126 means that the setup failed
    // and 127 that execve did. _exit is used because exit would run the test program's own exit
    // handlers and flush its copied buffers a second time.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    // The groups go first and the user id last, since after setuid the process may no longer
    // change its groups. Nothing is dropped when we already are that user, because setgroups
    // itself needs privileges.
    if (user != nullptr && getuid() != user->uid &&
        (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) {
        _exit(126);
    }
    execve(argv[0], argv.data(), environ);
    _exit(127);
}

// Waits for the host; after `seconds` (if positive) kills it and says so.
RunResult waitForHost(pid_t pid, const std::string& captureDir, double seconds = 0.0) {
    RunResult result;
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << FERROX_HOST_EXE;
        return result;
    }
    int status = 0;
    rusage usage{};
    if (seconds > 0.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // With WNOHANG wait4 returns 0 while the child still runs. Once it has ended, the same
        // call reaps it and fills in status and usage.
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                result.timedOut = true;
                // The killed child still has to be reaped, or it would stay a zombie and its usage
                // would be unknown. The result then has signal SIGKILL and exitCode -1.
                wait4(pid, &status, 0, &usage);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        wait4(pid, &status, 0, &usage);
    }
    result.peakKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // The files are read only after the child has ended, so what it wrote is complete.
    result.out = readFile(captureDir + "/stdout");
    result.err = readFile(captureDir + "/stderr");
    return result;
}

}  // namespace

RunResult runHost(const std::vector<std::string>& args) {
    ScratchDir capture;
    return waitForHost(startHost(args, capture.path(), nullptr), capture.path());
}

RunResult runHostWithin(const std::vector<std::string>& args, double seconds) {
    ScratchDir capture;
    return waitForHost(startHost(args, capture.path(), nullptr), capture.path(), seconds);
}

bool unprivilegedUser(User& user, std::string& why) {
    if (getuid() != 0) {
        user = {static_cast<unsigned>(getuid()), static_cast<unsigned>(getgid()), "the current user"};
        return true;
    }
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        why = "running as root and there is no user 'nobody' to run the host as";
        return false;
    }
    // Filled in before the trial run, which needs the ids. When the trial fails, `user` keeps
    // these values although the function returns false.
    user = {static_cast<unsigned>(nobody->pw_uid), static_cast<unsigned>(nobody->pw_gid), "nobody"};
    // It runs a copy of the host (startHost), which must work for that user: try it as that user.
    const RunResult probe = runHostAs(user, {"--help"});
    if (probe.exitCode != 0) {
        why = "nobody cannot run " + sharedCopy(FERROX_HOST_EXE) + " (exit " +
              std::to_string(probe.exitCode) + ")";
        return false;
    }
    return true;
}

RunResult runHostAs(const User& user, const std::vector<std::string>& args) {
    ScratchDir capture;
    return waitForHost(startHost(args, capture.path(), &user), capture.path());
}

HostProcess::HostProcess(const std::vector<std::string>& args) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ferrox-host-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    capture_ = pattern;
    pid_ = startHost(args, capture_, nullptr);
}

// Ends a host that wait() has not collected, so that none outlives its test.
HostProcess::~HostProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(capture_, ec);
}

void HostProcess::signal(int number) {
    // The check matters: kill with 0 or -1 would signal our process group or every process we may
    // signal.
    if (pid_ > 0) kill(pid_, number);
}

RunResult HostProcess::wait() {
    RunResult result = waitForHost(pid_, capture_);
    // Once reaped, the number may be given to another process, so signal() and the destructor must
    // not use it again. A second wait() reports a test failure.
    pid_ = -1;
    return result;
}

SmallDisk::SmallDisk(std::size_t bytes, const std::string& type) {
    if (getuid() != 0) {
        why_ = "mounting a small file system needs root";
        return;
    }
    // Only tmpfs is given a size: 1048576 bytes make "size=1048576,mode=0755", and another type
    // gets just the mode.
    const std::string options = (type == "tmpfs" ? "size=" + std::to_string(bytes) + "," : "") + "mode=0755";
    if (mount(type.c_str(), mountPoint_.path().c_str(), type.c_str(), MS_NOSUID | MS_NODEV,
              options.c_str()) != 0) {
        why_ = "cannot mount a " + type + ": " + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Runs before mountPoint_ is destroyed, so the folder is removed after the mount is gone.
    // MNT_DETACH takes it away even while a file on it is open.
    if (mounted_) umount2(mountPoint_.path().c_str(), MNT_DETACH);
}

// Call it only when mounted() is true and the file system has a size limit, since the loop stops
// only when a write fails or writes nothing.
void SmallDisk::fill(std::size_t room) {
    const std::string filler = file("filler");
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(65536, 'f');
    std::size_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += static_cast<std::size_t>(n);
    // Cutting the filler back frees the room: 1048576 bytes written with room 4096 leave 1044480.
    // A room larger than the filler empties it.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size > room ? size - room : 0)), 0);
    close(fd);
}

void writeAudio(const std::string& path, const Audio& audio) {
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    info.format = audio.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // The count is in frames, one sample for each channel, and not in single samples.
    EXPECT_EQ(sf_writef_double(file, audio.samples.data(), audio.frames()), audio.frames());
    sf_close(file);
}

Audio readAudio(const std::string& path) {
    Audio audio;
    // libsndfile expects a zeroed format when it opens a file for reading, then fills in the
    // fields.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return audio;
    }
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    audio.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_double(file, audio.samples.data(), info.frames), info.frames);
    sf_close(file);
    return audio;
}

Audio makeSignal(int channels, int sampleRate, long long frames, int format) {
    Audio audio{channels, sampleRate, format, {}};
    for (long long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            const double ramp = static_cast<double>(i % 97) / 97.0 - 0.5;
            // Channel 0 carries 220 Hz and channel 1 330 Hz, so swapped channels show up. The ramp
            // lies within ±0.5, so the sum stays within 0.5 + 0.15 = 0.65 and does not clip.
            const double v =
                0.5 * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t) + 0.3 * ramp * (c + 1) / channels;
            // Whole multiples of 2^-15 stay exact in every encoding the tests use, 16-bit PCM included.
            audio.samples.push_back(std::round(v * 32768.0) / 32768.0);
        }
    }
    return audio;
}

// Gives an empty string for a file that cannot be opened, without reporting a failure.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A line shorter than the prefix compares unequal, so it needs no length check.
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
}

}  // namespace ferrox::test
