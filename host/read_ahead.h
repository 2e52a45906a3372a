// The files that `play` loops over, read ahead of the audio callback on a thread of their own, so the
// callback only copies samples that are already in memory. Every file has the same sample rate and
// channel count; after the last the first begins again.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/frame_ring.h"

namespace ferrox {

struct PlayFile {
    std::string path;
    std::uint64_t frames = 0;
};

class ReadAhead {
  public:
    // Opens every file to learn its format and length; throws HostError if one cannot be played or
    // differs from the first in rate or channels.
    explicit ReadAhead(const std::vector<std::string>& paths);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    const std::vector<PlayFile>& files() const { return files_; }
    std::uint64_t loopFrames() const { return loopFrames_; }

    // Starts the thread and waits until the ring is full (or the files are exhausted), so playback
    // starts without a gap.
    void start();
    FrameRing& ring() { return ring_; }
    // Empty unless the thread stopped on a read error.
    std::string failure() const;

  private:
    void run();

    std::vector<PlayFile> files_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::uint64_t loopFrames_ = 0;
    FrameRing ring_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> primed_{false};
    std::atomic<bool> failed_{false};
    std::string failure_;  // written before failed_ is set
    std::thread thread_;
};

}  // namespace ferrox
