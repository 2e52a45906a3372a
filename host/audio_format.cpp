/*
 * Picks the libsndfile format code for an output file and puts such codes into words. The choice
 * is made by trial: pairs of container and encoding are encoded into a memory buffer, and the
 * first that works is returned. outputFormat looks the path's extension up in the list that
 * containers() builds, then tries encodings in order of preference at the real channel count and
 * rate. No result is kept between calls, so each call of outputFormat repeats the trials.
 */
#include "host/audio_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "host/host_error.h"

namespace ferrox {

namespace {

// Ties an extension to the encodings worth trying for it. The extension has no dot and must equal
// the text lowerExtension returns.
struct Container {
    std::string extension;
    int major;
    int subtype;  // the encoding to use when the input's does not fit; 0: the first one that fits
    bool only;    // the container has this one encoding here (a codec container)
};

// Our names for the common containers; the rest come from the library's own list of extensions.
const Container kNamed[] = {
    {"wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT, false},
    {"wave", SF_FORMAT_WAV, SF_FORMAT_FLOAT, false},
    {"flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24, false},
    {"aif", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, false},
    {"aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, false},
    {"aifc", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, false},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS, true},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS, true},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS, true},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, true},
};

// "Mix.WAV" gives "wav". "takes.v2/mix" gives an empty string, because its last dot belongs to a
// folder, and so does "mix." with nothing after the dot.
std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which would be undefined behaviour.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// An encoder's output held in memory, through libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<char> bytes;
    std::size_t position = 0;
};

MemoryFile& memory(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t memoryLength(void* user) { return static_cast<sf_count_t>(memory(user).bytes.size()); }

// A seek before the start returns -1 and leaves the position alone. One past the end is accepted
// and adds no bytes until the next write.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    MemoryFile& m = memory(user);
    const sf_count_t base = whence == SEEK_CUR   ? static_cast<sf_count_t>(m.position)
                            : whence == SEEK_END ? static_cast<sf_count_t>(m.bytes.size())
                                                 : 0;
    if (base + offset < 0) return -1;
    m.position = static_cast<std::size_t>(base + offset);
    return static_cast<sf_count_t>(m.position);
}

sf_count_t memoryRead(void* data, sf_count_t count, void* user) {
    MemoryFile& m = memory(user);
    // At or past the end nothing is available, so the read returns 0; near the end it returns a
    // short count.
    const std::size_t available = m.position < m.bytes.size() ? m.bytes.size() - m.position : 0;
    const std::size_t n = std::min(available, static_cast<std::size_t>(count));
    std::copy_n(m.bytes.data() + m.position, n, static_cast<char*>(data));
    m.position += n;
    return static_cast<sf_count_t>(n);
}

sf_count_t memoryWrite(const void* data, sf_count_t count, void* user) {
    MemoryFile& m = memory(user);
    const std::size_t n = static_cast<std::size_t>(count);
    // The buffer grows only when a write passes its end, so an encoder can go back and rewrite its
    // header in place. With 10 bytes held and the position at 14, writing 4 makes 18, and bytes 10
    // to 13 are zero.
    if (m.position + n > m.bytes.size()) m.bytes.resize(m.position + n);
    std::copy_n(static_cast<const char*>(data), n, m.bytes.data() + m.position);
    m.position += n;
    return count;
}

sf_count_t memoryTell(void* user) { return static_cast<sf_count_t>(memory(user).position); }

// Whether the library takes this format and really writes it: some it lists fail only when written
// (MPEG Layer I and II are not implemented), so a few frames are written to memory to see.
bool valid(int format, int channels, int sampleRate) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    if (sf_format_check(&info) != SF_TRUE) return false;
    // SD2 keeps its format in a resource fork, a file of its own beside the one named, which no
    // descriptor reaches (a trial would make one in the current folder).
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_SD2) return false;
    // Declared before the trial is opened because the library calls back with its address until
    // sf_close returns.
    MemoryFile file;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SNDFILE* trial = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (trial == nullptr) return false;
    constexpr sf_count_t kFrames = 256;
    const std::vector<float> silence(static_cast<std::size_t>(kFrames * channels), 0.0f);
    const bool wrote = sf_writef_float(trial, silence.data(), kFrames) == kFrames;
    // sf_close stands first in the condition so that the handle is released even after a short
    // write. Its result counts too, since encoders may flush their last data only on closing.
    return sf_close(trial) == 0 && wrote && !file.bytes.empty();
}

std::vector<int> librarySubtypes() {
    std::vector<int> subtypes;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // The index goes in through the format field, and the library overwrites it with the
        // encoding's code.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) == 0)
            subtypes.push_back(info.format);
    }
    return subtypes;
}

// Whether the library writes this container in some encoding (mono or stereo at 48 kHz).
bool writable(int major) {
    for (int subtype : librarySubtypes()) {
        // Mono is tried as well, as some encodings take a single channel only.
        if (valid(major | subtype, 2, 48000) || valid(major | subtype, 1, 48000)) return true;
    }
    return false;
}

// Every container this build writes, by extension: ours first, then the library's.
std::vector<Container> containers() {
    std::vector<Container> all;
    for (const Container& c : kNamed) {
        // A named container that fails its trial is left out, so its extension stays free for an
        // entry of the library's list below.
        if (valid(c.major | c.subtype, 2, 48000)) all.push_back(c);
    }
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || info.extension == nullptr)
            continue;
        const std::string ext = info.extension;
        // The first entry for an extension wins: a library container that also calls itself "wav"
        // does not displace the named one.
        const bool known =
            std::any_of(all.begin(), all.end(), [&](const Container& c) { return c.extension == ext; });
        if (!known && writable(info.format)) all.push_back({ext, info.format, 0, false});
    }
    return all;
}

std::string extensionList(const std::vector<Container>& all) {
    std::string list;
    for (const Container& c : all) list += (list.empty() ? "." : " .") + c.extension;
    return list;
}

}  // namespace

int outputFormat(int inputFormat, const std::string& outputPath, int channels, int sampleRate) {
    const std::string ext = lowerExtension(outputPath);
    const std::vector<Container> all = containers();
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Container& c) { return c.extension == ext; });
    if (found == all.end()) {
        const std::string what = ext.empty() ? "has no extension to tell its format"
                                             : "has an extension (." + ext + ") of no format";
        throw HostError("cannot write " + outputPath + ": it " + what + " this build writes; it writes " +
                        extensionList(all));
    }
    // Candidates in order of preference: the input's encoding, the container's usual one, then
    // whatever the library lists. A float input written to .flac fails as float and becomes 24-bit
    // PCM, while a 16-bit input stays 16-bit. Repeated candidates do no harm, as the first success
    // returns.
    std::vector<int> subtypes;
    if (found->subtype != 0) subtypes.push_back(found->subtype);
    if (!found->only) {
        // The mask drops the input's container and byte order, leaving the encoding alone to
        // combine with the new container.
        subtypes.insert(subtypes.begin(), inputFormat & SF_FORMAT_SUBMASK);
        for (int s : librarySubtypes()) subtypes.push_back(s);
    }
    for (int subtype : subtypes) {
        if (valid(found->major | subtype, channels, sampleRate)) return found->major | subtype;
    }
    // Reached when the container passed its trial at 48 kHz but no candidate works at this channel
    // count or rate.
    throw HostError("cannot write " + outputPath + ": ." + ext + " files cannot hold " +
                    std::to_string(channels) + " channel" + (channels == 1 ? "" : "s") + " at " +
                    std::to_string(sampleRate) + " Hz");
}

std::string describeFormat(int format) {
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    SF_FORMAT_INFO minor{};
    minor.format = format & SF_FORMAT_SUBMASK;
    const bool haveMajor = sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0;
    const bool haveMinor = sf_command(nullptr, SFC_GET_FORMAT_INFO, &minor, sizeof minor) == 0;
    // The container's name is its extension in capitals, or "AUDIO" if the library gives none.
    // MPEG and Ogg get fixed names, whatever extension the library reports.
    std::string text = haveMajor && major.extension != nullptr ? major.extension : "audio";
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) text = "mp3";
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) text = "ogg";
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (haveMinor && minor.name != nullptr) text += std::string(" ") + minor.name;
    return text;
}

bool encodingClips(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return false;
        // An encoding not listed above counts as clipping, so a new floating-point or lossy one
        // has to be added to the cases.
        default:
            return true;
    }
}

}  // namespace ferrox
