#include "host/container_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ferrox {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

struct ChunkFile {
    File file;
    std::uint64_t size;
    bool bigEndian;

    // Fails rather than returning part of the bytes, so a caller that gets true may use the whole
    // buffer.
    bool readAt(std::uint64_t offset, unsigned char* bytes, std::size_t count) {
        if (offset + count > size) return false;
        if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(bytes, 1, count, file.get()) == count;
    }
    std::uint32_t word(const unsigned char* b) const {
        return bigEndian
                   ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3])
                   : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 |
                      b[0]);
    }
    // The bytes 01 00 are 1 in little-endian order and 256 in big-endian.
    std::uint16_t half(const unsigned char* b) const {
        return static_cast<std::uint16_t>(bigEndian ? (b[0] << 8 | b[1]) : (b[1] << 8 | b[0]));
    }
};

std::string number(std::uint64_t n) { return std::to_string(n); }

std::string truncated(const char* chunk, std::uint64_t announced, std::uint64_t held) {
    return std::string("its ") + chunk + " chunk announces " + number(announced) +
           " bytes of audio but the file holds " + number(held) + " of them";
}

// The chunks after the 12-byte RIFF or FORM header. `audio` names the chunk of samples ("data",
// "SSND"); `format` the one that tells the frame size ("fmt ", "COMM").
std::string walk(ChunkFile& f, bool aiff) {
    const char* const audio = aiff ? "SSND" : "data";
    const char* const format = aiff ? "COMM" : "fmt ";
    std::uint64_t frameBytes = 0;       // 0: unknown or not fixed (a compressed encoding)
    std::uint64_t announcedFrames = 0;  // AIFF's COMM frame count
    // A chunk header takes eight bytes; fewer at the end of the file finish the walk. This also
    // keeps `held` below from wrapping under zero.
    for (std::uint64_t at = 12; at + 8 <= f.size;) {
        unsigned char header[8];
        if (!f.readAt(at, header, sizeof header)) break;
        // Held in 64 bits, so adding a 32-bit chunk size to the position cannot wrap around and
        // send the walk backwards.
        const std::uint64_t size = f.word(header + 4);
        const std::uint64_t body = at + 8;
        const std::uint64_t held = f.size - body;
        if (std::memcmp(header, format, 4) == 0) {
            // Zeroed because a chunk may be shorter than 18 bytes: the fields it lacks then read
            // as 0.
            unsigned char fields[18] = {};
            if (!f.readAt(body, fields, size < 18 ? static_cast<std::size_t>(size) : 18)) {
                return std::string("its ") + format + " chunk is cut short";
            }
            if (aiff) {
                const std::uint16_t channels = f.half(fields);
                announcedFrames = f.word(fields + 2);
                // Sample sizes are rounded up to whole bytes: 24-bit stereo gives 2 * 3 = 6 bytes
                // a frame, and 12 bits take 2 bytes a channel.
                const std::uint16_t bits = f.half(fields + 6);
                frameBytes =
                    size == 18 ? std::uint64_t{channels} * ((bits + 7u) / 8u) : 0;  // AIFC: compressed
            } else {
                const std::uint16_t tag = f.half(fields);
                const bool plain = tag == 1 || tag == 3 || tag == 6 || tag == 7 || tag == 0xFFFE;
                // For a tag outside the list the frame size stays 0, which turns off the
                // whole-frame test below.
                frameBytes = plain ? f.half(fields + 12) : 0;
            }
        } else if (std::memcmp(header, audio, 4) == 0) {
            std::uint64_t samples = size;
            std::uint64_t start = body;
            if (aiff) {  // offset and block size come first
                unsigned char offset[4];
                if (size < 8 || !f.readAt(body, offset, 4)) return "its SSND chunk is cut short";
                start = body + 8 + f.word(offset);
                // An offset larger than the chunk yields 0 instead of wrapping. A size of 1008
                // with offset 0 leaves 1000 bytes of samples.
                samples = size - 8 < f.word(offset) ? 0 : size - 8 - f.word(offset);
            }
            // `start` can lie past the end of the file when the offset is large, so the
            // subtraction is guarded.
            const std::uint64_t present = f.size > start ? f.size - start : 0;
            // With the data starting at byte 44 of a 1044-byte file, an announced 4000 is reported
            // against 1000 held.
            if (samples > present) return truncated(audio, samples, present);
            if (frameBytes > 0 && !aiff && samples % frameBytes != 0) {
                return "its data chunk of " + number(samples) + " bytes is not a whole number of " +
                       number(frameBytes) + "-byte frames";
            }
            // With 4-byte frames, 1000 announced frames need 4000 bytes; if the chunk has 3000,
            // the message says 750.
            if (aiff && frameBytes > 0 && announcedFrames * frameBytes > samples) {
                return "its COMM chunk announces " + number(announcedFrames) +
                       " frames but the SSND chunk holds " + number(samples / frameBytes);
            }
            // The verdict falls at the first audio chunk. A format chunk that came later would not
            // have been seen, and the frame tests are then skipped.
            return "";
        } else if (size > held) {
            return "its " + std::string(reinterpret_cast<const char*>(header), 4) + " chunk is cut short";
        }
        // A chunk of 5 bytes whose body starts at 20 is followed by one at 26, not 25.
        at = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::string("it has no ") + audio + " chunk";
}

}  // namespace

std::string containerProblem(const std::string& path) {
    // Opened without waiting and only as a file: a path swapped for a pipe since the reader opened it
    // must not hold the render up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "";  // the reader reports why it cannot be opened
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return "";
    }
    File file(fdopen(fd, "rb"), std::fclose);
    if (!file) {
        close(fd);
        return "";
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return "";
    const long end = std::ftell(file.get());
    if (end < 12) return "";
    ChunkFile f{std::move(file), static_cast<std::uint64_t>(end), false};
    unsigned char header[12];
    if (!f.readAt(0, header, sizeof header)) return "";
    const bool riff = std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    const bool rifx = std::memcmp(header, "RIFX", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(header, "FORM", 4) == 0 &&
                      (std::memcmp(header + 8, "AIFF", 4) == 0 || std::memcmp(header + 8, "AIFC", 4) == 0);
    if (!riff && !rifx && !aiff) return "";
    f.bigEndian = !riff;
    // Only the audio is checked: a size field of the whole file that is off, or a cut chunk after the
    // audio, loses no sample, and writers get those wrong often enough.
    return walk(f, aiff);
}

}  // namespace ferrox
