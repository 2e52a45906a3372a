/*
 * Decodes the files in an endless loop on a background thread and hands the samples over through a
 * ring. The constructor opens each file once and settles the common format before any thread
 * exists; start() then launches run() and blocks until the ring has filled or reading has failed.
 * The two threads share the ring, three atomic flags and the failure text, and the destructor
 * stops and joins the thread.
 */
#include "host/read_ahead.h"

#include <chrono>
#include <memory>

#include "host/audio_file.h"
#include "host/host_error.h"

namespace ferrox {

namespace {
constexpr std::size_t kRingSeconds = 2;
constexpr std::int64_t kChunkFrames = 4096;
constexpr auto kNap = std::chrono::milliseconds(5);

// How many samples the ring holds: two seconds of the first file, learned before the ring is made.
std::size_t ringSamples(const std::vector<std::string>& paths) {
    // Runs from the constructor's initialiser list, ahead of its body, so the empty list must be
    // caught here before front() is used. A stereo file at 44100 Hz gives 2 * 44100 * 2 = 176400
    // samples.
    if (paths.empty()) throw HostError("no file to play");
    AudioReader first(paths.front());
    return kRingSeconds * static_cast<std::size_t>(first.sampleRate() > 0 ? first.sampleRate() : 48000) *
           static_cast<std::size_t>(first.channels() > 0 ? first.channels() : 1);
}
}  // namespace

ReadAhead::ReadAhead(const std::vector<std::string>& paths) : ring_(ringSamples(paths)) {
    for (const std::string& path : paths) {
        AudioReader reader(path);
        if (reader.channels() < 1 || reader.channels() > 2) {
            throw HostError(path + " has " + std::to_string(reader.channels()) +
                            " channels; only mono and stereo files can be played");
        }
        if (reader.sampleRate() <= 0) throw HostError(path + " has no valid sample rate");
        if (files_.empty()) {
            channels_ = reader.channels();
            sampleRate_ = reader.sampleRate();
        } else if (reader.channels() != channels_ || reader.sampleRate() != sampleRate_) {
            throw HostError(path + " has " + std::to_string(reader.channels()) + " channels at " +
                            std::to_string(reader.sampleRate()) + " Hz, but " + files_.front().path +
                            " has " + std::to_string(channels_) + " at " + std::to_string(sampleRate_) +
                            " Hz; the files of one play must match");
        }
        files_.push_back({path, reader.frames()});
        loopFrames_ += reader.frames();
    }
    // With nothing but empty files run() would cycle without ever filling the ring, and start()
    // would wait forever.
    if (loopFrames_ == 0) throw HostError("the files to play hold no audio");
}

// run() looks at stop_ between files and whenever the ring is full, so the join is short. The
// thread is not joinable if start() was never called.
ReadAhead::~ReadAhead() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

void ReadAhead::start() {
    thread_ = std::thread([this] { run(); });
    while (!primed_.load() && !failed_.load()) std::this_thread::sleep_for(kNap);
    if (failed_.load()) throw HostError(failure_);
}

std::string ReadAhead::failure() const { return failed_.load() ? failure_ : std::string(); }

void ReadAhead::run() {
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(channels_));
    std::size_t pending = 0, offset = 0;  // samples of `chunk` not yet in the ring
    try {
        for (std::size_t next = 0; !stop_.load(); next = (next + 1) % files_.size()) {
            AudioReader reader(files_[next].path);
            for (;;) {
                if (pending == 0) {
                    const std::int64_t got = reader.read(chunk.data(), kChunkFrames);
                    // Reached only with `pending` at 0, so a file's last samples are in the ring
                    // before the next file's first.
                    if (got == 0) break;
                    pending = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels_);
                    offset = 0;
                }
                // The ring may take only part: of 8192 pending samples with room for 3000, 5192
                // stay, starting at offset 3000, for the next turn.
                const std::size_t put = ring_.push(chunk.data() + offset, pending);
                offset += put;
                pending -= put;
                // A remainder means the ring is full, which is what start() waits for.
                if (pending > 0) {
                    primed_.store(true);
                    if (stop_.load()) return;
                    std::this_thread::sleep_for(kNap);
                }
            }
        }
    } catch (const std::exception& e) {
        // An exception leaving the thread's function would end the program, so it is kept as text
        // for start() and failure().
        failure_ = e.what();
        failed_.store(true);
    }
}

}  // namespace ferrox
