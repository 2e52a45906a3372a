// Texts handed to a host: copied with a bound and always terminated at the bound.
#pragma once

#include <cstddef>

// Copies at most `bound` characters of `source` into `target`, pads the rest of the first `bound` bytes
// with zeros and writes a zero at position `bound`, so the host's buffer needs bound + 1 bytes.
// A null source gives an empty text; a null target writes nothing.
void vstCopyText(char* target, const char* source, std::size_t bound);

// Writes `value` as decimal text of at most `bound` characters (point included), the fraction cut off
// rather than rounded: 0.5 -> "0.500000", 0.7f -> "0.699999" with a bound of 8. Magnitudes whose
// integer digits do not fit give "Huge!", a not-a-number gives "NaN".
void vstFloatToText(float value, char* target, std::size_t bound);
