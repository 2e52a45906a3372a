// State chunks a host may hand over: random bytes of any size, every truncation and extension of a
// valid chunk, special floats in every slot, foreign data. The restore reads no byte beyond the size
// it is given (each chunk lives in a heap block of exactly that size, which ASan guards), applies
// complete values only, limits them like setParameter, and leaves the effect usable. Then the round
// trip: a saved chunk restored into a new instance saves to the same bytes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "tests/lib/float_bytes.h"
#include "tests/stress/effect_host.h"

namespace stress {
namespace {

using floatbytes::fromBits;
using floatbytes::putLittleEndian;
using floatbytes::readLittleEndian;

// What a restored slot holds: a not-a-number changes nothing, other values are limited to 0..1.
float expectedAfterRestore(float chunkValue, float previous) {
    if (std::isnan(chunkValue)) return previous;
    return chunkValue < 0.0f ? 0.0f : (chunkValue > 1.0f ? 1.0f : chunkValue);
}

// A chunk in a heap block of exactly its size, so that reading past the end is a sanitizer report.
class ExactBlock {
  public:
    explicit ExactBlock(std::size_t size) : size_(size), bytes_(new unsigned char[size]) {}
    ExactBlock(const unsigned char* data, std::size_t size) : ExactBlock(size) {
        if (size != 0) std::memcpy(bytes_.get(), data, size);
    }
    unsigned char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }

  private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
};

std::vector<float> valuesOf(const Effect& effect, const Edition& edition) {
    std::vector<float> values;
    for (VstInt32 i = 0; i < edition.paramCount; ++i) values.push_back(effect.get(i));
    return values;
}

// Distinct values in 0..1, so that a slot restored from the wrong place shows.
void setDistinct(const Effect& effect, const Edition& edition) {
    for (VstInt32 i = 0; i < edition.paramCount; ++i) {
        effect.set(i, 0.03125f * static_cast<float>(i + 1));
    }
}

std::vector<unsigned char> validChunk(std::size_t values, Random& random) {
    std::vector<unsigned char> bytes(values * 4);
    for (std::size_t i = 0; i < values; ++i)
        putLittleEndian(&bytes[4 * i], static_cast<float>(random.unit()));
    return bytes;
}

// After any restore: every parameter finite and in 0..1, and the next blocks finite in both precisions.
void expectUsable(const Effect& effect, const Edition& edition, Random& random, const char* what) {
    for (VstInt32 i = 0; i < edition.paramCount; ++i) {
        const float v = effect.get(i);
        ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << what << ": parameter " << i << " = " << v;
    }
    StereoBuffer<float> floats(64);
    StereoBuffer<double> doubles(64);
    ASSERT_EQ(nonFiniteProgrammeOutput(effect, floats, doubles, random, 2, 64, 1.0), 0u) << what;
}

// Restores `chunk` into an effect holding `before` and checks each slot against the restore rule.
void expectRestoredByRule(const Effect& effect, const Edition& edition, ExactBlock& chunk,
                          const std::vector<float>& before, const char* what) {
    EXPECT_EQ(effect.restore(chunk.data(), chunk.size()), 0) << what;
    const std::size_t complete = chunk.size() / 4;
    for (VstInt32 i = 0; i < edition.paramCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        const float expected =
            slot < complete ? expectedAfterRestore(readLittleEndian(chunk.data() + 4 * slot), before[slot])
                            : before[slot];
        ASSERT_EQ(effect.get(i), expected) << what << ": size " << chunk.size() << ", parameter " << i;
    }
}

class ChunkCorpus : public ::testing::TestWithParam<Edition> {};

TEST_P(ChunkCorpus, RandomBytesOfAnySizeUpToOneMebibyte) {
    const Edition& edition = GetParam();
    Random random(101);
    std::vector<std::size_t> sizes = {0,  1,  2,  3,  4,   5,    55,    56,      57,
                                      67, 68, 69, 72, 100, 4096, 65536, 1u << 20};
    for (int i = 0; i < 24; ++i) sizes.push_back(random.below((1u << 20) + 1));
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(48000.0f, 64);
    for (std::size_t size : sizes) {
        ExactBlock chunk(size);
        for (std::size_t b = 0; b < size; ++b) chunk.data()[b] = static_cast<unsigned char>(random.bits32());
        const std::vector<float> before = valuesOf(effect, edition);
        expectRestoredByRule(effect, edition, chunk, before, "random bytes");
        expectUsable(effect, edition, random, "random bytes");
    }
}

// Valid chunks of both lengths (14 and 17 values), cut at every byte and extended by up to 16 bytes.
TEST_P(ChunkCorpus, EveryTruncationAndExtensionOfValidChunks) {
    const Edition& edition = GetParam();
    Random random(202);
    for (std::size_t values : {std::size_t{14}, std::size_t{17}}) {
        std::vector<unsigned char> full = validChunk(values, random);
        for (int extra = 0; extra < 16; ++extra) full.push_back(static_cast<unsigned char>(random.bits32()));
        Effect effect(edition);
        ASSERT_TRUE(effect.valid());
        for (std::size_t size = 0; size <= full.size(); ++size) {
            setDistinct(effect, edition);
            const std::vector<float> before = valuesOf(effect, edition);
            ExactBlock chunk(full.data(), size);
            expectRestoredByRule(effect, edition, chunk, before, values == 14 ? "14 values" : "17 values");
            expectUsable(effect, edition, random, "cut or extended chunk");
        }
    }
}

TEST_P(ChunkCorpus, SpecialFloatsInEverySlot) {
    const Edition& edition = GetParam();
    const float specials[] = {
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        fromBits(0x7f800001u),  // signalling not-a-number
        fromBits(0xffffffffu),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        fromBits(0x00000001u),  // smallest subnormal
        fromBits(0x007fffffu),  // largest subnormal
        -fromBits(0x00000001u),
        FLT_MIN,
        -0.0f,
        std::nextafter(1.0f, 2.0f),
        std::nextafter(1.0f, 0.0f),
        FLT_MAX,
        -FLT_MAX,
        1.0e30f,
        -1.0e30f,
    };
    Random random(303);
    const std::vector<unsigned char> base = validChunk(static_cast<std::size_t>(edition.paramCount), random);
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    effect.reconfigure(44100.0f, 64);
    for (VstInt32 slot = 0; slot < edition.paramCount; ++slot) {
        for (float special : specials) {
            setDistinct(effect, edition);
            const std::vector<float> before = valuesOf(effect, edition);
            ExactBlock chunk(base.data(), base.size());
            putLittleEndian(chunk.data() + 4 * slot, special);
            expectRestoredByRule(effect, edition, chunk, before, "special float");
            expectUsable(effect, edition, random, "special float");
        }
    }
}

// Data a host might mistake for our state: another format's bank, text, another byte order, all ones.
TEST_P(ChunkCorpus, ForeignChunksAreHarmless) {
    const Edition& edition = GetParam();
    Random random(404);
    std::vector<std::vector<unsigned char>> foreign;
    const char bank[] =
        "CcnK\0\0\0\x90"
        "FBCh\0\0\0\x01"
        "ABCD\0\0\0\x01\0\0\0\x01";
    foreign.emplace_back(bank, bank + sizeof bank - 1);
    const char xml[] = "<?xml version=\"1.0\"?><state><param id=\"0\" value=\"0.5\"/></state>";
    foreign.emplace_back(xml, xml + sizeof xml - 1);
    std::vector<unsigned char> bigEndian = validChunk(static_cast<std::size_t>(edition.paramCount), random);
    for (std::size_t i = 0; i < bigEndian.size(); i += 4) {
        std::swap(bigEndian[i], bigEndian[i + 3]);
        std::swap(bigEndian[i + 1], bigEndian[i + 2]);
    }
    foreign.push_back(bigEndian);
    foreign.emplace_back(4 * static_cast<std::size_t>(edition.paramCount), static_cast<unsigned char>(0xff));
    foreign.emplace_back(4096, static_cast<unsigned char>(0x80));  // -0.0 everywhere, and more

    for (const std::vector<unsigned char>& bytes : foreign) {
        Effect effect(edition);
        ASSERT_TRUE(effect.valid());
        effect.reconfigure(96000.0f, 64);
        setDistinct(effect, edition);
        const std::vector<float> before = valuesOf(effect, edition);
        ExactBlock chunk(bytes.data(), bytes.size());
        expectRestoredByRule(effect, edition, chunk, before, "foreign chunk");
        expectUsable(effect, edition, random, "foreign chunk");
    }

    // No data, or a negative size: nothing changes.
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    setDistinct(effect, edition);
    const std::vector<float> before = valuesOf(effect, edition);
    unsigned char some[68] = {};
    EXPECT_EQ(effect.dispatch(effSetChunk, 0, 68, nullptr), 0);
    EXPECT_EQ(effect.dispatch(effSetChunk, 0, -68, some), 0);
    EXPECT_EQ(valuesOf(effect, edition), before);
}

// Random parameter sets, from plain values to the edges of 0..1: saved, restored into a new
// instance and saved again, byte for byte the same, and holding exactly the values that were set.
TEST_P(ChunkCorpus, ThousandRandomSetsRoundTripByteIdentical) {
    const Edition& edition = GetParam();
    const float edges[] = {
        0.0f, 1.0f, fromBits(1u), fromBits(0x007fffffu), FLT_MIN, std::nextafter(1.0f, 0.0f), 0.5f};
    Random random(505);
    Effect original(edition);
    ASSERT_TRUE(original.valid());
    for (int set = 0; set < 1000; ++set) {
        std::vector<float> values;
        for (VstInt32 i = 0; i < edition.paramCount; ++i) {
            // Any float pattern from 0 up to 1 is a valid value; one in four is an edge case.
            const float v = random.below(4) == 0 ? edges[random.below(sizeof edges / sizeof edges[0])]
                                                 : fromBits(random.bits32() % 0x3f800001u);
            values.push_back(v);
            original.set(i, v);
        }
        const std::vector<unsigned char> saved = original.chunk();
        ASSERT_EQ(saved.size(), 4u * static_cast<std::size_t>(edition.paramCount));
        for (VstInt32 i = 0; i < edition.paramCount; ++i) {
            ASSERT_EQ(readLittleEndian(&saved[4 * static_cast<std::size_t>(i)]),
                      values[static_cast<std::size_t>(i)])
                << "set " << set << ", parameter " << i;
        }

        Effect copy(edition);
        ASSERT_TRUE(copy.valid());
        ExactBlock block(saved.data(), saved.size());
        copy.restore(block.data(), block.size());
        ASSERT_EQ(copy.chunk(), saved) << "set " << set;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ChunkCorpus, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
