#include "host/image_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "host/host_error.h"
#include "host/output_file.h"

// The PNG and JPEG writers of libstb-dev, header-only (the Windows builds see a copy of just this
// header). This file is built without UBSan's shift check: the JPEG writer shifts negative values left,
// which every compiler we use does as two's complement arithmetic (and C++20 defines).
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace ferrox {

ImageFormat imageFormat(const std::string& path) {
    const std::filesystem::path file(path);
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") {
        throw HostError("cannot write " + path + ": a screenshot is PNG (.png) or JPEG (.jpg, .jpeg)");
    }
    std::error_code ec;
    if (!file.parent_path().empty() && !std::filesystem::is_directory(file.parent_path(), ec)) {
        throw HostError("cannot write " + path + ": no folder " + file.parent_path().string());
    }
    return ext == ".png" ? ImageFormat::png : ImageFormat::jpeg;
}

namespace {

void appendBytes(void* context, void* data, int size) {
    auto& bytes = *static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}

}  // namespace

void writeImage(OutputFile& file, ImageFormat format, int width, int height,
                const std::vector<unsigned char>& rgb) {
    constexpr int kJpegQuality = 95;
    // Encoded in memory, then written and checked as every output is.
    std::vector<unsigned char> encoded;
    const int made =
        format == ImageFormat::png
            ? stbi_write_png_to_func(appendBytes, &encoded, width, height, 3, rgb.data(), width * 3)
            : stbi_write_jpg_to_func(appendBytes, &encoded, width, height, 3, rgb.data(), kJpegQuality);
    if (made == 0 || encoded.empty()) {
        throw HostError("cannot write " + file.path() + ": the image could not be encoded");
    }
    file.write(encoded.data(), encoded.size());
    file.commit();
}

}  // namespace ferrox
