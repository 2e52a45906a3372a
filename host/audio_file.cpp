/*
 * Reads and writes audio through libsndfile and turns its failures into HostError. AudioReader
 * opens and vets the descriptor itself before the library gets it, and both read overloads pass
 * their result through `checked`. AudioWriter gives the library five callbacks that work on an
 * OutputFile through a shared Cursor, so a failure can show in the file, in the library or in
 * both, and both are asked. Call close() to learn whether the last writes succeeded, because the
 * destructor closes without reporting.
 */
#include "host/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/host_error.h"
#include "host/output_file.h"

namespace ferrox {

namespace {

// Why `path` did not open as audio, in the user's terms rather than the library's.
std::string openFailure(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code, status() reports a failure through its result instead of throwing its
    // own exception in place of the HostError.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return "cannot open " + path + ": no such file";
    if (fs::is_directory(status)) return "cannot open " + path + ": it is a folder";
    if (!std::ifstream(path, std::ios::binary)) return "cannot open " + path + ": not allowed to read it";
    // With a null handle the library reports on its latest failed open, so no other open may come
    // between that failure and this call.
    switch (sf_error(nullptr)) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return "cannot read " + path + ": not an audio file of a format this build reads";
        case SF_ERR_MALFORMED_FILE:
            return "cannot read " + path + ": its header is damaged";
        case SF_ERR_UNSUPPORTED_ENCODING:
            return "cannot read " + path + ": its encoding is not one this build reads";
        default:
            return "cannot read " + path + ": " + sf_strerror(nullptr);
    }
}

}  // namespace

AudioReader::AudioReader(const std::string& path, bool stopAtDamage)
    : path_(path), stopAtDamage_(stopAtDamage) {
    // Opened without waiting (a named pipe without a writer would block the open for ever) and refused
    // unless it is a file: a pipe can be read only once, and the checks of its container read it again.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw HostError(openFailure(path));
    struct stat status {};
    // When a constructor throws, the destructor does not run, so each failure path from here on
    // closes the descriptor itself. If fstat fails, `status` is still all zero, matches neither
    // test below and ends in the general message.
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        if (S_ISFIFO(status.st_mode)) {
            throw HostError("cannot read " + path +
                            ": it is a pipe; render reads audio files, save it to one first");
        }
        if (S_ISDIR(status.st_mode)) throw HostError(openFailure(path));
        throw HostError("cannot read " + path + ": it is not a regular file");
    }
    // Non-blocking mode was wanted for the open alone; the reads that follow use an ordinary
    // descriptor.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // SF_FALSE leaves the descriptor with this class: sf_close will not close it, the destructor
    // does.
    file_ = sf_open_fd(fd_, SFM_READ, &info_, SF_FALSE);
    if (file_ == nullptr) {
        const std::string why = openFailure(path);
        ::close(fd_);
        fd_ = -1;
        throw HostError(why);
    }
}

AudioReader::~AudioReader() {
    // The library goes first, as it still holds the descriptor that the next line closes.
    if (file_ != nullptr) sf_close(file_);
    if (fd_ >= 0) ::close(fd_);
}

// A count that is zero, negative or SF_COUNT_MAX comes out as 0, so an empty file and one of
// unknown length look the same to the caller.
std::uint64_t AudioReader::frames() const {
    return info_.frames > 0 && info_.frames != SF_COUNT_MAX ? static_cast<std::uint64_t>(info_.frames) : 0;
}

// Judges the read that has just returned. If it got 1000 of 4096 frames and then an error,
// stopAtDamage_ hands out those 1000 and sets damaged_, so the next read answers 0 without calling
// the library. Otherwise the throw discards them.
std::int64_t AudioReader::checked(sf_count_t got) {
    if (sf_error(file_) == SF_ERR_NO_ERROR) return got;
    if (!stopAtDamage_) {
        throw HostError("cannot read " + path_ + ": " + sf_strerror(file_) +
                        " (--accept-truncated renders what it holds)");
    }
    damaged_ = true;
    return got;
}

// The buffer must hold frames * channels() samples.
std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
    return damaged_ ? 0 : checked(sf_readf_float(file_, interleaved, frames));
}

std::int64_t AudioReader::read(double* interleaved, std::int64_t frames) {
    return damaged_ ? 0 : checked(sf_readf_double(file_, interleaved, frames));
}

namespace {

using Cursor = AudioWriter::Cursor;

Cursor& cursor(void* user) { return *static_cast<Cursor*>(user); }

sf_count_t fileLength(void* user) { return static_cast<sf_count_t>(cursor(user).file->size()); }

// Answers the new position, or -1 with the position unchanged if the target lies before the start.
// In a file of 1000 bytes, SEEK_END with -44 gives 956. Positions past the end are accepted.
sf_count_t seekTo(sf_count_t offset, int whence, void* user) {
    Cursor& c = cursor(user);
    const sf_count_t base = whence == SEEK_CUR   ? static_cast<sf_count_t>(c.position)
                            : whence == SEEK_END ? static_cast<sf_count_t>(c.file->size())
                                                 : 0;
    if (base + offset < 0) return -1;
    c.position = static_cast<std::uint64_t>(base + offset);
    return static_cast<sf_count_t>(c.position);
}

sf_count_t readFrom(void* data, sf_count_t count, void* user) {
    Cursor& c = cursor(user);
    const std::size_t got = c.file->readAt(c.position, data, static_cast<std::size_t>(count));
    c.position += got;
    return static_cast<sf_count_t>(got);
}

// Moves the cursor only by the bytes really written. A short count goes back to the encoder, and
// check() asks the file as well in case the encoder ignores it.
sf_count_t writeTo(const void* data, sf_count_t count, void* user) {
    Cursor& c = cursor(user);
    const std::size_t done = c.file->writeAt(c.position, data, static_cast<std::size_t>(count));
    c.position += done;
    return static_cast<sf_count_t>(done);
}

sf_count_t tellWhere(void* user) { return static_cast<sf_count_t>(cursor(user).position); }

}  // namespace

AudioWriter::AudioWriter(OutputFile& file, int format, int channels, int sampleRate)
    : file_(file), cursor_{&file, 0} {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    SF_VIRTUAL_IO io{fileLength, seekTo, readFrom, writeTo, tellWhere};
    // The library keeps the address of cursor_ until sf_close, which is one reason the writer
    // cannot be copied. `file` must outlive the writer too, since closing can still write to it.
    sndfile_ = sf_open_virtual(&io, SFM_WRITE, &info, &cursor_);
    if (sndfile_ == nullptr) throw HostError("cannot write " + file.path() + ": " + sf_strerror(nullptr));
    // For example, 1.5 written as 16-bit PCM becomes 32767.
    sf_command(sndfile_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() {
    if (sndfile_ != nullptr) sf_close(sndfile_);
}

// The file is asked first and even when `ok` is true: its error names the cause, while the library
// may know only of a short write or of nothing.
void AudioWriter::check(bool ok) {
    if (file_.failed()) throw HostError("cannot write " + file_.path() + ": " + file_.error());
    if (!ok) throw HostError("cannot write " + file_.path() + ": " + sf_strerror(sndfile_));
}

void AudioWriter::write(const float* interleaved, std::int64_t frames) {
    // The library answers in frames, not samples; fewer than asked counts as a failure.
    check(sf_writef_float(sndfile_, interleaved, frames) == frames);
}

void AudioWriter::write(const double* interleaved, std::int64_t frames) {
    check(sf_writef_double(sndfile_, interleaved, frames) == frames);
}

void AudioWriter::close() {
    // A second close does nothing.
    if (sndfile_ == nullptr) return;
    sf_write_sync(sndfile_);
    const int result = sf_close(sndfile_);
    // Cleared before either throw, so that the destructor does not close the handle again.
    sndfile_ = nullptr;
    // Asked only after sf_close, which may itself write, for instance to complete the header.
    if (file_.failed()) throw HostError("cannot write " + file_.path() + ": " + file_.error());
    // The handle is gone by now, so the text comes from the result code rather than from
    // sf_strerror on the handle.
    if (result != 0) throw HostError("cannot write " + file_.path() + ": " + sf_error_number(result));
}

}  // namespace ferrox
