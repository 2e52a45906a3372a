// Whole small binary files: state chunks read before a render.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ferrox {

// Throws HostError if the file cannot be read or is larger than maxBytes.
std::vector<unsigned char> readBinaryFile(const std::string& path, std::size_t maxBytes);

}  // namespace ferrox
