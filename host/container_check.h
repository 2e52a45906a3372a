// Whether a WAV (RIFF, RIFX) or AIFF file holds what its header announces. libsndfile quietly reads a
// cut file up to where it ends, so a truncated copy would render as if it were whole.
#pragma once

#include <string>

namespace ferrox {

// "" when the file is consistent or is neither WAV nor AIFF; else what is wrong, in a few words
// ("its data chunk announces 192000 bytes of audio but the file holds 9956 of them").
std::string containerProblem(const std::string& path);

}  // namespace ferrox
