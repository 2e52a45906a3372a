// Every text the effect writes for the host, into a buffer of exactly its bound (9, 25, 33 or 65
// bytes) fenced by canaries: nothing is written outside the buffer and the text is always terminated
// inside it, for every parameter at many values. Requests for indices outside the table leave the
// buffer as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/lib/float_bytes.h"
#include "tests/stress/effect_host.h"

namespace stress {
namespace {

// A stray write of up to 32 bytes on either side still lands inside the vector's own storage, so
// it changes a canary that fencesIntact() can compare.
constexpr std::size_t kFence = 32;
constexpr char kCanary = '\x5a';
// Neither the fill nor the canary is zero, so a zero found in the text area was written after
// construction. The two differ, so text area and fence stay distinguishable.
constexpr char kFill = '\x7e';

// A buffer of `size` bytes between two canary fences.
class FencedBuffer {
  public:
    // The whole block starts as canaries, then the middle is overwritten with fill. For size 9
    // that gives 73 bytes: canaries at 0 to 31, text area at 32 to 40, canaries at 41 to 72.
    explicit FencedBuffer(std::size_t size) : size_(size), bytes_(size + 2 * kFence, kCanary) {
        std::fill(bytes_.begin() + kFence, bytes_.begin() + static_cast<std::ptrdiff_t>(kFence + size),
                  kFill);
    }
    char* text() { return bytes_.data() + kFence; }
    bool fencesIntact() const {
        for (std::size_t i = 0; i < kFence; ++i) {
            if (bytes_[i] != kCanary || bytes_[kFence + size_ + i] != kCanary) return false;
        }
        return true;
    }
    // The search is limited to size_ bytes, so it cannot run on into the rear fence. A zero in the
    // last byte of the text area still counts.
    bool terminated() const { return std::memchr(bytes_.data() + kFence, 0, size_) != nullptr; }
    bool untouched() const {
        // One changed byte is enough to fail this, so even an empty string, which writes only its
        // terminator, counts as a touch.
        return std::all_of(bytes_.begin() + kFence,
                           bytes_.begin() + static_cast<std::ptrdiff_t>(kFence + size_),
                           [](char c) { return c == kFill; });
    }

  private:
    std::size_t size_;
    // Never resized after construction, so the pointer from text() stays valid as long as the
    // object lives.
    std::vector<char> bytes_;
};

struct TextRequest {
    VstInt32 opcode;
    std::size_t bound;  // characters; the buffer holds one more for the terminating zero
    const char* what;
};
const TextRequest kParameterTexts[] = {
    {effGetParamName, kVstMaxParamStrLen, "name"},
    {effGetParamLabel, kVstMaxParamStrLen, "label"},
    {effGetParamDisplay, kVstMaxParamStrLen, "display"},
};
const TextRequest kIdentityTexts[] = {
    {effGetProgramName, kVstMaxProgNameLen, "program name"},
    {effGetEffectName, kVstMaxEffectNameLen, "effect name"},
    {effGetVendorString, kVstMaxVendorStrLen, "vendor"},
    {effGetProductString, kVstMaxProductStrLen, "product"},
};

using floatbytes::fromBits;

// Each test body runs once per edition and builds its own Effect, so parameter values set in one
// test do not reach another.
class BoundedTexts : public ::testing::TestWithParam<Edition> {};

TEST_P(BoundedTexts, ParameterTextsStayInsideTheirBufferAtEveryValue) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    std::vector<float> values = {0.0f,
                                 1.0f,
                                 0.5f,
                                 0.9999999f,
                                 std::nextafter(1.0f, 0.0f),
                                 -0.0f,
                                 2.0f,
                                 -1.0f,
                                 fromBits(1u),
                                 fromBits(0x007fffffu),
                                 FLT_MIN,
                                 1e-7f,
                                 0.0000005f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    Random random(9);
    // Non-negative floats sort like their bit patterns, and 0x3f800000 is 1.0f, so the remainder
    // gives any value from 0 to 1 inclusive. The draw is even over patterns, not over values:
    // about half the results lie below 1e-19, which exercises very small numbers heavily.
    for (int i = 0; i < 200; ++i) values.push_back(fromBits(random.bits32() % 0x3f800001u));

    for (VstInt32 index = 0; index < edition.paramCount; ++index) {
        for (float value : values) {
            effect.set(index, value);
            for (const TextRequest& request : kParameterTexts) {
                // A fresh buffer for each request keeps a terminator left by an earlier text from
                // satisfying the check for this one.
                FencedBuffer buffer(request.bound + 1);
                effect.dispatch(request.opcode, index, 0, buffer.text());
                ASSERT_TRUE(buffer.fencesIntact()) << request.what << " of " << index << " at " << value;
                ASSERT_TRUE(buffer.terminated()) << request.what << " of " << index << " at " << value;
                // The order matters: strlen has no limit of its own, and the fatal assertion
                // before it ensures that a zero exists inside the buffer.
                ASSERT_GT(std::strlen(buffer.text()), 0u)
                    << request.what << " of " << index << " at " << value;
            }
        }
    }
}

TEST_P(BoundedTexts, IndicesOutsideTheTableLeaveTheBufferAsItWas) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    // -1 and paramCount are the nearest indices on either side of the valid range, so an
    // off-by-one bounds check shows here. With 17 parameters the last valid index is 16 and 17
    // must be refused.
    for (VstInt32 index : {-1000, -1, edition.paramCount, edition.paramCount + 1, 1 << 30}) {
        for (const TextRequest& request : kParameterTexts) {
            FencedBuffer buffer(request.bound + 1);
            effect.dispatch(request.opcode, index, 0, buffer.text());
            EXPECT_TRUE(buffer.fencesIntact() && buffer.untouched()) << request.what << " of " << index;
        }
    }
}

TEST_P(BoundedTexts, IdentityTextsStayInsideTheirBuffer) {
    const Edition& edition = GetParam();
    Effect effect(edition);
    ASSERT_TRUE(effect.valid());
    for (const TextRequest& request : kIdentityTexts) {
        // Program numbers the effect does not have are asked too: the one name answers them all.
        for (VstInt32 program : {0, 1, -1}) {
            effect.dispatch(effSetProgram, 0, program);
            FencedBuffer buffer(request.bound + 1);
            effect.dispatch(request.opcode, 0, 0, buffer.text());
            EXPECT_TRUE(buffer.fencesIntact()) << request.what;
            EXPECT_TRUE(buffer.terminated()) << request.what;
            EXPECT_GT(std::strlen(buffer.text()), 0u) << request.what;
        }
    }
    // The indexed program name is refused and writes nothing.
    FencedBuffer indexed(kVstMaxProgNameLen + 1);
    // The loop above ends by asking for program -1, so this request is made after that one.
    EXPECT_EQ(effect.dispatch(effGetProgramNameIndexed, 0, 0, indexed.text()), 0);
    EXPECT_TRUE(indexed.fencesIntact());
}

// editionName turns the id into the test name's suffix, so a failure shows which edition it came
// from.
INSTANTIATE_TEST_SUITE_P(Editions, BoundedTexts, ::testing::ValuesIn(kEditions), editionName);

}  // namespace
}  // namespace stress
