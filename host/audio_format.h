// The libsndfile format of a rendered file, chosen by the output file's extension.
#pragma once

#include <string>

namespace ferrox {

// The format for writing `outputPath`: the container its extension names (.wav, .flac, .aif/.aiff,
// .ogg/.oga (Vorbis), .opus, .mp3, and every other extension this libsndfile lists for a format it
// writes), keeping the input's encoding where the container holds it, else the container's usual
// one (32-bit float, 24-bit PCM for FLAC, the codec of a lossy container). Throws HostError naming
// the extensions it knows for an extension that names no format it can write at this rate and
// channel count.
int outputFormat(int inputFormat, const std::string& outputPath, int channels, int sampleRate);

// "WAV 32 bit float", "FLAC Signed 24 bit PCM", ...
std::string describeFormat(int format);

// Whether samples beyond full scale are clipped by this format's encoding (integer PCM and the like).
bool encodingClips(int format);

}  // namespace ferrox
