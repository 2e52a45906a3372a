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
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
};

class OutputFile;

class AudioWriter {
  public:
    // Encodes into `file` (through libsndfile's virtual I/O, so that every write the encoder makes is
    // checked, also by encoders that ignore a short write). Throws HostError if the file cannot be
    // written in that format. Integer encodings clip samples beyond full scale instead of wrapping.
    AudioWriter(OutputFile& file, int format, int channels, int sampleRate);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Throw HostError if the frames cannot be written.
    void write(const float* interleaved, std::int64_t frames);
    void write(const double* interleaved, std::int64_t frames);
    // Flushes and closes; throws HostError if that or any write before it failed.
    void close();

    // Where the encoder stands in `file_`: libsndfile's virtual I/O moves it.
    struct Cursor {
        OutputFile* file;
        std::uint64_t position;
    };

  private:
    void check(bool ok);

    OutputFile& file_;
    Cursor cursor_;
    SNDFILE* sndfile_ = nullptr;
};

}  // namespace ferrox
