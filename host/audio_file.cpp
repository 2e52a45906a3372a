#include "host/audio_file.h"

#include <algorithm>
#include <cctype>

#include "host/host_error.h"

namespace ferrox {

AudioReader::AudioReader(const std::string& path) : path_(path) {
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr) throw HostError("cannot read " + path + ": " + sf_strerror(nullptr));
}

AudioReader::~AudioReader() {
    if (file_ != nullptr) sf_close(file_);
}

std::uint64_t AudioReader::frames() const {
    return info_.frames > 0 && info_.frames != SF_COUNT_MAX ? static_cast<std::uint64_t>(info_.frames) : 0;
}

void AudioReader::check() {
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        throw HostError("cannot read " + path_ + ": " + sf_strerror(file_));
    }
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames) {
    const sf_count_t got = sf_readf_float(file_, interleaved, frames);
    check();
    return got;
}

std::int64_t AudioReader::read(double* interleaved, std::int64_t frames) {
    const sf_count_t got = sf_readf_double(file_, interleaved, frames);
    check();
    return got;
}

AudioWriter::AudioWriter(const std::string& path, const std::string& shownName, int format, int channels,
                         int sampleRate)
    : path_(shownName) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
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

namespace {

std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool valid(int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    return sf_format_check(&info) == SF_TRUE;
}

}  // namespace

int outputFormat(int inputFormat, const std::string& outputPath, int channels, int sampleRate) {
    const std::string ext = lowerExtension(outputPath);
    int container = inputFormat & SF_FORMAT_TYPEMASK;
    if (ext == "wav") container = SF_FORMAT_WAV;
    if (ext == "flac") container = SF_FORMAT_FLAC;
    if (ext == "aif" || ext == "aiff") container = SF_FORMAT_AIFF;

    const bool sameContainer = container == (inputFormat & SF_FORMAT_TYPEMASK);
    const int candidates[] = {
        sameContainer ? inputFormat : container | (inputFormat & SF_FORMAT_SUBMASK),
        container | (container == SF_FORMAT_FLAC ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT),
    };
    for (int format : candidates) {
        if (valid(format, channels, sampleRate)) return format;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

std::string describeFormat(int format) {
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    SF_FORMAT_INFO minor{};
    minor.format = format & SF_FORMAT_SUBMASK;
    const bool haveMajor = sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0;
    const bool haveMinor = sf_command(nullptr, SFC_GET_FORMAT_INFO, &minor, sizeof minor) == 0;
    std::string text = haveMajor && major.extension != nullptr ? major.extension : "audio";
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (haveMinor && minor.name != nullptr) text += std::string(" ") + minor.name;
    return text;
}

}  // namespace ferrox
