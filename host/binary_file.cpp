/*
 * Reads a whole regular file into memory in 64 KiB blocks, up to a size limit, and reports
 * failures as HostError.
 */
#include "host/binary_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/host_error.h"

namespace ferrox {

namespace {

std::string reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

}  // namespace

std::vector<unsigned char> readBinaryFile(const std::string& path, std::size_t maxBytes) {
    // Only a file: a pipe or a device could keep the read (or the open) waiting for ever.
    std::error_code ec;
    // If the status query itself fails, fopen goes ahead and its errno supplies the reason.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!ec && status.type() != std::filesystem::file_type::regular) {
        throw HostError("cannot read " + path + ": " +
                        (status.type() == std::filesystem::file_type::directory
                             ? "it is a folder"
                             : "it is not a regular file"));
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw HostError("cannot read " + path + ": " + reason());
    std::vector<unsigned char> data;
    unsigned char block[65536];
    bool failed = false;
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, file);
        data.insert(data.end(), block, block + got);
        // Checked after each block, so an oversized file is given up at most one block past the
        // limit. With a limit of 100000, reading stops at 131072 bytes or at a shorter file's end.
        if (data.size() > maxBytes) break;
        if (got < sizeof block) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    // Taken before fclose, which may change errno.
    const std::string why = reason();
    std::fclose(file);
    if (failed) throw HostError("cannot read " + path + ": " + why);
    if (data.size() > maxBytes) {
        throw HostError(path + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
    return data;
}

}  // namespace ferrox
