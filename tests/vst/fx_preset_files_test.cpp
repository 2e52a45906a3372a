// The preset files the build writes, read back by a reader of the public layout written here (not the
// writer's code): each edition's programs carry the preset's state in the effect's chunk form, and its
// bank all of them in table order. And the layout's own reader refusing what is not such a program.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parameters/preset_table.h"
#include "platform/vst/fx_preset_file.h"
#include "tests/lib/float_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that can't be opened reads as an empty vector, with no error here, so the tests check the
// size before they look at any byte.
Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Big-endian fields, as the files hold them.
std::uint32_t field(const Bytes& b, std::size_t at) {
    // Each byte is widened to 32 unsigned bits before its shift, as a byte of 0x80 or more shifted
    // by 24 would not fit a signed int. Bytes 00 00 05 1E give 0x51E, which is 1310. A read past
    // the end throws through at().
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) |
           (std::uint32_t{b.at(at + 2)} << 8) | std::uint32_t{b.at(at + 3)};
}
// Unlike field(), this does no bounds check: four bytes must exist at the offset.
std::string tag(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

constexpr std::uint32_t kKT27 = 0x4B543237;

// A chunk is nothing but one 4-byte float per parameter, so its size follows from the parameter
// count.
struct EditionCase {
    const ferrox::Edition& edition;
    std::uint32_t chunkBytes;
};
// The order matters: the reader test below pairs entry 0 with the KT27G folder.
const EditionCase kEditions[] = {
    {ferrox::kEditionWithEditor, 4u * ferrox::parameterCount(ferrox::kEditionWithEditor)},
    {ferrox::kPlainEdition, 4u * ferrox::parameterCount(ferrox::kPlainEdition)},
};

// The values a chunk of `bytes` at `at` holds.
void expectState(const Bytes& b, std::size_t at, const ferrox::Edition& edition,
                 const ferrox::Preset& preset) {
    // Chunk values are little-endian although the header fields around them are big-endian. Value
    // i sits 4 * i bytes into the chunk, so value 3 of a program starts at 60 + 12 = 72. The
    // comparison is exact, with no rounding allowed.
    const auto state = ferrox::presetState(edition, preset);
    for (int i = 0; i < ferrox::parameterCount(edition); ++i) {
        EXPECT_EQ(floatbytes::readLittleEndian(&b.at(at + 4 * static_cast<std::size_t>(i))),
                  state[static_cast<std::size_t>(i)])
            << "value " << i;
    }
}

TEST(FxPresetFilesTest, EachProgramHoldsItsPresetInTheChunkForm) {
    for (const EditionCase& e : kEditions) {
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            const std::string path =
                std::string(FERROX_FX_PRESETS) + "/" + e.edition.key + "/" + preset.name + ".fxp";
            SCOPED_TRACE(path);
            const Bytes b = readFile(path);
            // The chunk starts after 28 bytes of fields, a 28-byte name and a 4-byte chunk size.
            // The check is fatal because the tag and name reads below are unchecked.
            ASSERT_EQ(b.size(), 60u + e.chunkBytes);
            EXPECT_EQ(tag(b, 0), "CcnK");
            EXPECT_EQ(field(b, 4), b.size() - 8);  // byteSize: what follows it
            EXPECT_EQ(tag(b, 8), "FPCh");
            EXPECT_EQ(field(b, 12), 1u);     // format version
            EXPECT_EQ(field(b, 16), kKT27);  // fxID
            EXPECT_EQ(field(b, 20), 1310u);  // fxVersion: the vendor version
            EXPECT_EQ(field(b, 24), 1u);     // numPrograms
            // All 28 bytes are taken, zeros included, so the padding is compared too: "Clean
            // Machine" has 13 characters and needs 15 zeros after it. A preset name may not be
            // longer than 28.
            const std::string name(reinterpret_cast<const char*>(&b[28]), 28);
            EXPECT_EQ(name,
                      std::string(preset.name) + std::string(28 - std::string(preset.name).size(), '\0'));
            EXPECT_EQ(field(b, 56), e.chunkBytes);
            expectState(b, 60, e.edition, preset);
        }
    }
}

TEST(FxPresetFilesTest, EachBankHoldsEveryPresetInTableOrder) {
    for (const EditionCase& e : kEditions) {
        const std::string path =
            std::string(FERROX_FX_PRESETS) + "/" + e.edition.key + "/" + e.edition.key + " Factory.fxb";
        SCOPED_TRACE(path);
        const Bytes b = readFile(path);
        const std::size_t count = ferrox::kPresetTable.size();
        // A bank has 128 reserved bytes where a program has its name: 28 + 128 + 4 = 160.
        ASSERT_EQ(b.size(), 160u + count * e.chunkBytes);
        EXPECT_EQ(tag(b, 0), "CcnK");
        EXPECT_EQ(field(b, 4), b.size() - 8);
        EXPECT_EQ(tag(b, 8), "FBCh");
        EXPECT_EQ(field(b, 12), 1u);
        EXPECT_EQ(field(b, 16), kKT27);
        EXPECT_EQ(field(b, 20), 1310u);
        EXPECT_EQ(field(b, 24), count);
        for (std::size_t i = 28; i < 156; ++i) EXPECT_EQ(b[i], 0) << "future byte " << i;
        EXPECT_EQ(field(b, 156), count * e.chunkBytes);
        // The states follow one another without headers of their own, so state p starts p chunks
        // after byte 160.
        for (std::size_t p = 0; p < count; ++p)
            expectState(b, 160 + p * e.chunkBytes, e.edition, ferrox::kPresetTable[p]);
    }
}

TEST(FxPresetFilesTest, TheReaderRefusesWhatIsNotACompleteChunkProgram) {
    const Bytes good = readFile(std::string(FERROX_FX_PRESETS) + "/KT27G/Clean Machine.fxp");
    ASSERT_EQ(good.size(), 60u + kEditions[0].chunkBytes);
    ferrox::vst::FxProgram program;
    std::string problem;
    // The unmodified file must be accepted first, so that each refusal below can only come from
    // the change made to it.
    ASSERT_TRUE(ferrox::vst::readFxProgram(good, program, problem)) << problem;
    EXPECT_EQ(program.name, "Clean Machine");
    EXPECT_EQ(program.identity.fxId, static_cast<std::int32_t>(kKT27));
    EXPECT_EQ(program.identity.fxVersion, 1310);
    EXPECT_EQ(program.chunk, Bytes(good.begin() + 60, good.end()));

    // Overwrites bytes in a copy and keeps the length, so the size fields left alone still agree
    // with the file.
    auto changed = [&](std::size_t at, std::vector<unsigned char> bytes) {
        Bytes b = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* problem;  // a word the message holds
    };
    // The two cut cases leave byteSize stale, yet the message must name the cut. The negative size
    // is -16 as a signed 32-bit number. The 0x79 is 121, which can't be right for any parameter
    // count, since byteSize here is 52 plus a multiple of 4.
    const Case cases[] = {
        {"empty", {}, "CcnK"},
        {"wrong magic", changed(0, {'R', 'I', 'F', 'F'}), "CcnK"},
        {"header cut", Bytes(good.begin(), good.begin() + 40), "cut short"},
        {"state cut", Bytes(good.begin(), good.end() - 1), "cut short"},
        {"bank", changed(8, {'F', 'B', 'C', 'h'}), "bank"},
        {"parameter form", changed(8, {'F', 'x', 'C', 'k'}), "FxCk"},
        {"other form", changed(8, {'A', 'B', 'C', 'D'}), "neither"},
        {"huge chunk size", changed(56, {0x7f, 0xff, 0xff, 0xff}), "cut short"},
        {"negative chunk size", changed(56, {0xff, 0xff, 0xff, 0xf0}), "negative"},
        {"byteSize off", changed(4, {0, 0, 0, 0x79}), "byteSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused read must leave the caller's program as it was, which the preset name shows.
        ferrox::vst::FxProgram untouched;
        untouched.name = "kept";
        std::string why;
        EXPECT_FALSE(ferrox::vst::readFxProgram(c.bytes, untouched, why));
        EXPECT_NE(why.find(c.problem), std::string::npos) << why;
        EXPECT_EQ(untouched.name, "kept");
    }
    // One byte too many is refused as well, though both size fields are still those of the good
    // file.
    Bytes longer = good;
    longer.push_back(0);
    EXPECT_FALSE(ferrox::vst::readFxProgram(longer, program, problem));
}

}  // namespace
