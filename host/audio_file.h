// Audio files through libsndfile (WAV, FLAC, AIFF and whatever else it reads), streamed in blocks so a
// file of any length needs only one block of memory.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

namespace ferrox {

class AudioReader {
  public:
    // Throws HostError if the file cannot be opened as audio. With `stopAtDamage` a read error (a
    // decoder that loses sync in a cut file) ends the stream where it happened instead of failing.
    explicit AudioReader(const std::string& path, bool stopAtDamage = false);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    int format() const { return info_.format; }
    // The frame count the header announces; 0 if unknown.
    std::uint64_t frames() const;

    // Reads up to `frames` interleaved frames; answers how many were read (0 at the end).
    // Throws HostError on a read error, unless told to stop there.
    std::int64_t read(float* interleaved, std::int64_t frames);
    std::int64_t read(double* interleaved, std::int64_t frames);

  private:
    std::int64_t checked(sf_count_t got);
    std::string path_;
    bool stopAtDamage_;
    bool damaged_ = false;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

class AudioWriter {
  public:
    // Writes into the open file `descriptor` (which stays open), naming it `shownName` in errors (the
    // user's name for a temporary file). Throws HostError if the file cannot be written in that
    // format. Integer encodings clip samples beyond full scale instead of wrapping.
    AudioWriter(int descriptor, const std::string& shownName, int format, int channels, int sampleRate);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    void write(const float* interleaved, std::int64_t frames);
    void write(const double* interleaved, std::int64_t frames);
    // Flushes and closes; throws HostError if that fails.
    void close();

  private:
    std::string path_;
    SNDFILE* file_ = nullptr;
};

}  // namespace ferrox
