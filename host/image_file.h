// Screenshots: 8-bit RGB pixels written as PNG or JPEG, the format chosen by the file's extension.
#pragma once

#include <string>
#include <vector>

namespace ferrox {

enum class ImageFormat { png, jpeg };

// The format of `path` by its extension (.png, .jpg, .jpeg, in any case), with its folder checked to
// exist; throws HostError naming `path` for another extension or a missing folder.
ImageFormat imageFormat(const std::string& path);

// Writes `rgb` (width × height pixels, rows top down); throws HostError if it cannot.
void writeImage(const std::string& path, ImageFormat format, int width, int height,
                const std::vector<unsigned char>& rgb);

}  // namespace ferrox
