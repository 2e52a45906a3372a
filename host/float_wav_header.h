// libsndfile writes a float WAV's fmt chunk in the 16 bytes of integer PCM, where readers such as sox
// expect the 18 bytes of every other encoding (ending in the size of its extension, 0) and warn. The
// header is mended in place, in the bytes it already has, so no sample moves: the fmt chunk grows by
// two, the fact chunk follows it unchanged, and what followed (libsndfile's PEAK chunk, a cache of
// the peaks that no reader needs) becomes padding, a JUNK chunk.
#pragma once

#include "host/output_file.h"

namespace ferrox {

// Leaves any file that is not a WAV with a 16-byte float fmt chunk as it is.
void completeFloatWavHeader(OutputFile& file);

}  // namespace ferrox
