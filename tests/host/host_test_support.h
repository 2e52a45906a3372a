// Helpers for tests that run the ferrox-host binary: a scratch folder, running the binary with its
// output captured, and audio files written and read with libsndfile.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ferrox::test {

struct RunResult {
    int exitCode = -1;  // the process's exit status; -1 if it was killed by a signal
    int signal = 0;
    bool timedOut = false;   // killed by runHostWithin
    long peakKilobytes = 0;  // the process's peak resident memory
    std::string out;
    std::string err;
    int errLines() const;
};

// Runs the host binary with these arguments (no shell involved).
RunResult runHost(const std::vector<std::string>& args);
// runHost, killed if it has not ended after `seconds`.
RunResult runHostWithin(const std::vector<std::string>& args, double seconds);

// A user without privileges to run the host as: ourselves when we are not root, else "nobody".
struct User {
    unsigned uid = 0, gid = 0;
    std::string name;
};
// Whether there is one; if not, `why` says so.
bool unprivilegedUser(User& user, std::string& why);
// runHost as that user. When we are root, the user runs a copy of the host in a folder every user may
// read, since the build tree may be where only root may look (a clone in root's home).
RunResult runHostAs(const User& user, const std::vector<std::string>& args);
// Such a copy of `file` (a plug-in for runHostAs) when we are root; else `file` itself.
std::string sharedCopy(const std::string& file);

// The host binary running in the background, its output captured.
class HostProcess {
  public:
    explicit HostProcess(const std::vector<std::string>& args);
    ~HostProcess();
    void signal(int number);
    RunResult wait();

  private:
    int pid_ = -1;
    std::string capture_;
};

class ScratchDir {
  public:
    ScratchDir();
    // Gives the folder to `user`, so that the host run as that user may work in it.
    void handTo(const User& user) const;
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A tmpfs of `bytes` (or a file system of another `type`, such as ramfs, which has no size limit and
// cannot reserve space), mounted while the object lives when we run as root; `why` says why it is not.
class SmallDisk {
  public:
    explicit SmallDisk(std::size_t bytes, const std::string& type = "tmpfs");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string file(const std::string& name) const { return mountPoint_.file(name); }
    // Fills the disk but for `room` bytes.
    void fill(std::size_t room);

  private:
    ScratchDir mountPoint_;
    bool mounted_ = false;
    std::string why_;
};

struct Audio {
    int channels = 0;
    int sampleRate = 0;
    int format = 0;
    std::vector<double> samples;  // interleaved
    long long frames() const { return channels == 0 ? 0 : static_cast<long long>(samples.size()) / channels; }
};

void writeAudio(const std::string& path, const Audio& audio);
Audio readAudio(const std::string& path);

// A varied test signal: a different mix of sines and a ramp per channel, within ±0.9.
Audio makeSignal(int channels, int sampleRate, long long frames, int format);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// The lines of `text` that start with `prefix`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace ferrox::test
