// Screenshots: 8-bit RGB pixels written as PNG or JPEG, the format chosen by the file's extension.
#pragma once

#include <string>
#include <vector>

namespace ferrox {

enum class ImageFormat { png, jpeg };

// The format of `path` by its extension (.png, .jpg, .jpeg, in any case), with its folder checked to
// exist; throws HostError naming `path` for another extension or a missing folder.
ImageFormat imageFormat(const std::string& path);

class OutputFile;

// Encodes `rgb` (width × height pixels, rows top down) and commits it to `file`; throws HostError if
// it cannot.
void writeImage(OutputFile& file, ImageFormat format, int width, int height,
                const std::vector<unsigned char>& rgb);

}  // namespace ferrox
