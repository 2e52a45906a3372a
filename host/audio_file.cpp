#include "host/audio_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/host_error.h"

namespace ferrox {

namespace {

// Why `path` did not open as audio, in the user's terms rather than the library's.
std::string openFailure(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return "cannot open " + path + ": no such file";
    if (fs::is_directory(status)) return "cannot open " + path + ": it is a folder";
    if (!std::ifstream(path, std::ios::binary)) return "cannot open " + path + ": not allowed to read it";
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
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr) throw HostError(openFailure(path));
}

AudioReader::~AudioReader() {
    if (file_ != nullptr) sf_close(file_);
}

std::uint64_t AudioReader::frames() const {
    return info_.frames > 0 && info_.frames != SF_COUNT_MAX ? static_cast<std::uint64_t>(info_.frames) : 0;
}

std::int64_t AudioReader::checked(sf_count_t got) {
    if (sf_error(file_) == SF_ERR_NO_ERROR) return got;
    if (!stopAtDamage_) {
        throw HostError("cannot read " + path_ + ": " + sf_strerror(file_) +
                        " (--accept-truncated renders what it holds)");
    }
    damaged_ = true;
    return got;
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
    return damaged_ ? 0 : checked(sf_readf_float(file_, interleaved, frames));
}

std::int64_t AudioReader::read(double* interleaved, std::int64_t frames) {
    return damaged_ ? 0 : checked(sf_readf_double(file_, interleaved, frames));
}

AudioWriter::AudioWriter(int descriptor, const std::string& shownName, int format, int channels,
                         int sampleRate)
    : path_(shownName) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    file_ = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) throw HostError("cannot write " + shownName + ": " + sf_strerror(nullptr));
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter() {
    if (file_ != nullptr) sf_close(file_);
}

void AudioWriter::write(const float* interleaved, std::int64_t frames) {
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        throw HostError("cannot write " + path_ + ": " + sf_strerror(file_));
    }
}

void AudioWriter::write(const double* interleaved, std::int64_t frames) {
    if (sf_writef_double(file_, interleaved, frames) != frames) {
        throw HostError("cannot write " + path_ + ": " + sf_strerror(file_));
    }
}

void AudioWriter::close() {
    if (file_ == nullptr) return;
    sf_write_sync(file_);
    const int result = sf_close(file_);
    file_ = nullptr;
    if (result != 0) throw HostError("cannot write " + path_ + ": " + sf_error_number(result));
}

}  // namespace ferrox
