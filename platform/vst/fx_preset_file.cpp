/*
 * Builds VST program and bank files in memory and takes a program file apart again. Each writer
 * collects everything after the size field in a body, and framed then puts the magic and the
 * body's length in front, because the length is known only once the body is complete.
 * readFxProgram works with absolute offsets into the whole file instead. Its checks run from
 * coarse to fine, and the early ones make the later reads possible, so their order matters.
 */
#include "platform/vst/fx_preset_file.h"

#include <algorithm>
#include <utility>

namespace ferrox::vst {

namespace {

constexpr char kChunkMagic[] = "CcnK";
constexpr char kProgramChunkForm[] = "FPCh";
constexpr char kProgramParameterForm[] = "FxCk";
constexpr char kBankChunkForm[] = "FBCh";
constexpr std::int32_t kFormatVersion = 1;

void putTag(std::vector<unsigned char>& out, const char* tag) {
    // Four characters exactly; the string's terminating zero is not written.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

void putInt(std::vector<unsigned char>& out, std::int64_t value) {
    // Keeps the low 32 bits, most significant byte written first: 300 becomes 00 00 01 2C and -1
    // becomes FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(bits >> shift));
}

// Does no bounds check: the caller makes sure that offset + 4 lies within bytes. The bits are
// gathered unsigned and converted last, so FF FF FF FE gives -2.
std::int32_t intAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits = (bits << 8) | bytes[offset + i];
    return static_cast<std::int32_t>(bits);
}

// Needs four readable bytes at offset, like intAt.
bool tagAt(const std::vector<unsigned char>& bytes, std::size_t offset, const char* tag) {
    return std::equal(tag, tag + 4, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The fixed fields from fxMagic to numPrograms.
void putCommon(std::vector<unsigned char>& out, const char* form, const FxIdentity& identity,
               std::int32_t numPrograms) {
    putTag(out, form);
    putInt(out, kFormatVersion);
    putInt(out, identity.fxId);
    putInt(out, identity.fxVersion);
    putInt(out, numPrograms);
}

// 'CcnK' and byteSize, which counts what follows it.
std::vector<unsigned char> framed(const std::vector<unsigned char>& body) {
    std::vector<unsigned char> out;
    putTag(out, kChunkMagic);
    putInt(out, static_cast<std::int64_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

std::vector<unsigned char> fxProgramFile(const FxIdentity& identity, const std::string& name,
                                         const std::vector<unsigned char>& chunk) {
    std::vector<unsigned char> body;
    putCommon(body, kProgramChunkForm, identity, 1);
    // One byte is held back for a terminating zero: a 30-character name keeps 27 and gets one
    // zero, a 4-character name gets 24.
    const std::size_t kept = std::min(name.size(), kFxProgramNameBytes - 1);
    for (std::size_t i = 0; i < kFxProgramNameBytes; ++i)
        body.push_back(i < kept ? static_cast<unsigned char>(name[i]) : 0);
    putInt(body, static_cast<std::int64_t>(chunk.size()));
    body.insert(body.end(), chunk.begin(), chunk.end());
    return framed(body);
}

std::vector<unsigned char> fxBankFile(const FxIdentity& identity, std::int32_t numPrograms,
                                      const std::vector<unsigned char>& chunk) {
    std::vector<unsigned char> body;
    putCommon(body, kBankChunkForm, identity, numPrograms);
    // The reserved field. With the 28 bytes before it and the 4 of the chunk size after it, the
    // header comes to kFxBankHeaderBytes, 160.
    body.insert(body.end(), 128, 0);
    putInt(body, static_cast<std::int64_t>(chunk.size()));
    body.insert(body.end(), chunk.begin(), chunk.end());
    return framed(body);
}

bool readFxProgram(const std::vector<unsigned char>& bytes, FxProgram& out, std::string& problem) {
    // The size test stands first so that tagAt is not called on fewer than four bytes.
    if (bytes.size() < 8 || !tagAt(bytes, 0, kChunkMagic)) {
        problem = "not a VST preset file (it does not begin with CcnK)";
        return false;
    }
    // From here on the fixed offsets below can be read, and the subtraction that gives `available`
    // cannot wrap.
    if (bytes.size() < kFxProgramHeaderBytes) {
        problem = "cut short: " + std::to_string(bytes.size()) + " bytes, less than a program header";
        return false;
    }
    // Known other kinds are picked out before the general refusal, so the message can say what the
    // file is.
    if (tagAt(bytes, 8, kBankChunkForm) || tagAt(bytes, 8, "FxBk")) {
        problem = "a bank (.fxb), not a program (.fxp)";
        return false;
    }
    if (tagAt(bytes, 8, kProgramParameterForm)) {
        problem = "a program of parameter values (FxCk), not of the effect's state chunk (FPCh)";
        return false;
    }
    if (!tagAt(bytes, 8, kProgramChunkForm)) {
        problem = "not a VST program (neither FPCh nor FxCk)";
        return false;
    }
    // Held in 64 bits so that the sums and differences below cannot overflow.
    const std::int64_t byteSize = intAt(bytes, 4);
    const std::int64_t chunkSize = intAt(bytes, 56);
    // A size field of 2^31 or more also reads as negative and is refused here.
    if (chunkSize < 0 || byteSize < 0) {
        problem = "its size fields are negative";
        return false;
    }
    const auto available = static_cast<std::int64_t>(bytes.size() - kFxProgramHeaderBytes);
    if (chunkSize > available) {
        problem = "cut short: it announces a " + std::to_string(chunkSize) + "-byte state but holds " +
                  std::to_string(available);
        return false;
    }
    // byteSize leaves out the magic and itself, 8 of the 60 header bytes: a 100-byte state needs
    // 52 + 100 = 152.
    if (byteSize != static_cast<std::int64_t>(kFxProgramHeaderBytes) - 8 + chunkSize) {
        problem = "its byteSize field (" + std::to_string(byteSize) + ") does not match its state of " +
                  std::to_string(chunkSize) + " bytes";
        return false;
    }
    // Too few bytes were refused above, so a difference here is a surplus.
    if (available != chunkSize) {
        problem = std::to_string(available - chunkSize) + " bytes follow the state";
        return false;
    }
    FxProgram program;
    program.identity = {intAt(bytes, 16), intAt(bytes, 20)};
    const auto* name = reinterpret_cast<const char*>(bytes.data() + 28);
    // Stops at the first zero, or after 28 bytes when the field has none.
    program.name.assign(name, std::find(name, name + kFxProgramNameBytes, '\0'));
    program.chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kFxProgramHeaderBytes), bytes.end());
    // Filled in aside and moved over last, so an allocation that throws on the way leaves `out` as
    // it was too.
    out = std::move(program);
    return true;
}

}  // namespace ferrox::vst
