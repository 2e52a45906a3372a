// VST preset files in their public layout: a program (.fxp) or a bank (.fxb) in the chunk form, the
// effect's own opaque state after a fixed big-endian header. Hosts import these through their preset
// menus and hand the chunk to the effect's setChunk.
//
//   program 'FPCh': 'CcnK', byteSize (the bytes after this field), 'FPCh', version 1, fxID, fxVersion,
//                   numPrograms, prgName[28], chunkSize, chunk
//   bank 'FBCh':    'CcnK', byteSize, 'FBCh', version 1, fxID, fxVersion, numPrograms, future[128],
//                   chunkSize, chunk
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ferrox::vst {

inline constexpr std::size_t kFxProgramNameBytes = 28;
inline constexpr std::size_t kFxProgramHeaderBytes = 60;  // up to and with chunkSize
inline constexpr std::size_t kFxBankHeaderBytes = 160;

struct FxIdentity {
    std::int32_t fxId;       // the effect's unique ID
    std::int32_t fxVersion;  // the effect's vendor version
};

// A program file: the name is cut to 27 characters and zero-padded.
std::vector<unsigned char> fxProgramFile(const FxIdentity& identity, const std::string& name,
                                         const std::vector<unsigned char>& chunk);
// A bank file of numPrograms programs whose chunk is the effect's bank chunk.
std::vector<unsigned char> fxBankFile(const FxIdentity& identity, std::int32_t numPrograms,
                                      const std::vector<unsigned char>& chunk);

struct FxProgram {
    FxIdentity identity{};
    std::string name;
    std::vector<unsigned char> chunk;
};

// Reads a program file in the chunk form. On failure answers false with `problem` saying what is
// wrong in a few words ("not a VST preset file (no CcnK)", "cut short: ..."); `out` is then unchanged.
bool readFxProgram(const std::vector<unsigned char>& bytes, FxProgram& out, std::string& problem);

}  // namespace ferrox::vst
