#include "host/image_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "host/host_error.h"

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

void writeImage(const std::string& path, ImageFormat format, int width, int height,
                const std::vector<unsigned char>& rgb) {
    constexpr int kJpegQuality = 95;
    const int written = format == ImageFormat::png
                            ? stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)
                            : stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), kJpegQuality);
    if (written == 0) throw HostError("cannot write " + path);
}

}  // namespace ferrox
