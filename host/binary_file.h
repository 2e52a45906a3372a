// Whole small binary files: state chunks read before a render and written after it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ferrox {

// Throws HostError if the file cannot be read or is larger than maxBytes.
std::vector<unsigned char> readBinaryFile(const std::string& path, std::size_t maxBytes);

// Writes all of `data` to the open file `descriptor`; throws HostError naming `shownName` if it cannot.
void writeBinaryFile(int descriptor, const std::string& shownName, const void* data, std::size_t size);

}  // namespace ferrox
