// The parameter store and its hooks, the chunk, the speaker arrangement and the fixed answers of
// FerroxFX, through a small effect that records every hook and editor call.
#include "shell/ferrox_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/vst/aeffeditor.h"
#include "tests/lib/float_bytes.h"

namespace {

using floatbytes::littleEndian;

// Buffers are filled with this byte before a query, so a byte that still holds it afterwards was
// not written. None of the expected texts contains it.
constexpr char kCanary = '\x7f';
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// The smallest positive float. It turns to zero if the store or the chunk flushes tiny values,
// which a byte comparison shows.
const float kDenormal = std::numeric_limits<float>::denorm_min();

struct ProbeEntry {
    const char* name;
    const char* label;
    float value;
};
// The three start values differ, so reading a wrong slot is noticed. The second row's name and
// label are both longer than eight characters, which the truncation cases rely on.
const ProbeEntry kProbeTable[] = {
    {"EQ Curve", "Typ", 0.5f},
    {"LongerThanEight", "LabelTooLong", 0.0f},
    {"Third", "n/y", 1.0f},
};
// Must equal the number of rows in kProbeTable: the constructor indexes the table up to this
// count.
constexpr VstInt32 kProbeCount = 3;

struct Call {
    std::string what;
    VstInt32 index;
    float value;
    // The value is compared by its bytes, because == would accept 0.0 for -0.0 and would never
    // match a not-a-number with itself.
    bool operator==(const Call& other) const {
        return what == other.what && index == other.index &&
               std::memcmp(&value, &other.value, sizeof value) == 0;
    }
};
// Lets a failed comparison of call lists print readable entries such as hook(2, 1).
std::ostream& operator<<(std::ostream& out, const Call& call) {
    return out << call.what << "(" << call.index << ", " << call.value << ")";
}

// Writes into the same list as the effect's own hooks, so one vector shows the order of hook and
// editor calls relative to each other.
class RecordingEditor : public AEffEditor {
  public:
    // The list is borrowed, not owned: it is a member of the effect that creates this editor, so
    // the editor must not be notified once that member is gone.
    RecordingEditor(AudioEffect* owner, std::vector<Call>* calls) : AEffEditor(owner), calls_(calls) {}
    void setParameter(VstInt32 index, float value) override { calls_->push_back({"editor", index, value}); }

  private:
    std::vector<Call>* calls_;
};

// A host that reports version 2400 and answers 0 to every other request, which is enough to
// construct an effect.
VstIntPtr VSTCALLBACK silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

class RecordingFX : public FerroxFX {
  public:
    // Fills the store through loadParameter rather than setParameter, so setting up leaves the
    // call list empty and each test sees only the calls it causes itself.
    RecordingFX() : FerroxFX(silentHost, kProbeCount) {
        for (VstInt32 i = 0; i < kProbeCount; ++i) {
            loadParameter(i, kProbeTable[i].name, kProbeTable[i].label, kProbeTable[i].value);
        }
        setEditor(new RecordingEditor(this, &calls));
    }
    void processReplacing(float**, float**, VstInt32) override {}
    std::vector<Call> calls;

  protected:
    // A sample rate belongs to no parameter, so -1 stands in the index field.
    void sampleRateChanged(float rate) override { calls.push_back({"sampleRate", -1, rate}); }
    void parameterChanged(VstInt32 index, float value) override {
        // Reading the store from inside the hook proves the order: a redesign started here would
        // already see the new, limited value.
        EXPECT_EQ(getParameter(index), value) << "the hook runs before the value is stored";
        calls.push_back({"hook", index, value});
    }
};

// Reads through the public getter, so the tests compare what a host would see.
std::vector<float> storedValues(FerroxFX& effect) {
    std::vector<float> values;
    for (VstInt32 i = 0; i < kProbeCount; ++i) {
        values.push_back(effect.getParameter(i));
    }
    return values;
}

TEST(FerroxFXStore, StartsWithTheTableAndCallsNoHook) {
    RecordingFX effect;
    EXPECT_EQ(storedValues(effect), (std::vector<float>{0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(effect.calls.empty());
    EXPECT_FALSE(effect.isMonoMetering());
}

TEST(FerroxFXStore, SetParameterLimitsStoresThenCallsHookThenEditor) {
    struct Case {
        float value;
        float stored;
    };
    // Both bounds are inclusive. -0.0 is not below zero and keeps its sign bit, and the nextafter
    // value, the first float above 1, comes back as exactly 1.
    const Case cases[] = {{1.5f, 1.0f},           {-0.2f, 0.0f},
                          {0.25f, 0.25f},         {kInf, 1.0f},
                          {-kInf, 0.0f},          {1.0f, 1.0f},
                          {0.0f, 0.0f},           {-0.0f, -0.0f},
                          {kDenormal, kDenormal}, {std::nextafter(1.0f, 2.0f), 1.0f}};
    for (const Case& c : cases) {
        // A fresh effect for each case keeps earlier calls out of the list compared below.
        RecordingFX effect;
        effect.setParameter(2, c.value);
        const float stored = effect.getParameter(2);
        EXPECT_EQ(std::memcmp(&stored, &c.stored, sizeof stored), 0) << c.value << " stored as " << stored;
        // Hook and editor both receive the limited value, not the one passed in: 1.5 gives hook(2,
        // 1) followed by editor(2, 1).
        EXPECT_EQ(effect.calls, (std::vector<Call>{{"hook", 2, c.stored}, {"editor", 2, c.stored}}))
            << c.value;
    }
}

TEST(FerroxFXStore, NotANumberAndIndicesOutsideTheStoreChangeNothing) {
    RecordingFX effect;
    // Slot 0 starts at 0.5, so turning a not-a-number into either bound, 0 or 1, would show.
    effect.setParameter(0, kNaN);
    effect.setParameter(0, -kNaN);
    effect.setParameter(-1, 0.3f);
    // The first index past the end, where a check written with <= instead of < would let the write
    // through.
    effect.setParameter(kProbeCount, 0.3f);
    effect.setParameter(std::numeric_limits<VstInt32>::min(), 0.3f);
    EXPECT_EQ(storedValues(effect), (std::vector<float>{0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(effect.calls.empty());
    // Reading outside the store gives 0 instead of touching memory.
    EXPECT_EQ(effect.getParameter(-1), 0.0f);
    EXPECT_EQ(effect.getParameter(kProbeCount), 0.0f);
}

TEST(FerroxFXStore, NamesLabelsAndDisplaysRespectTheBound) {
    RecordingFX effect;
    // The float nearest 0.7 is about 0.69999999. The expected display is 0.699999, so digits after
    // the sixth are cut off; rounding would give 0.700000.
    effect.setParameter(1, 0.7f);
    struct Case {
        VstInt32 index;
        void (FerroxFX::*query)(VstInt32, char*);
        const char* expected;  // null: the buffer stays untouched
    };
    const Case cases[] = {
        {0, &FerroxFX::getParameterName, "EQ Curve"},    {1, &FerroxFX::getParameterName, "LongerTh"},
        {0, &FerroxFX::getParameterLabel, "Typ"},        {1, &FerroxFX::getParameterLabel, "LabelToo"},
        {0, &FerroxFX::getParameterDisplay, "0.500000"}, {1, &FerroxFX::getParameterDisplay, "0.699999"},
        {2, &FerroxFX::getParameterDisplay, "1.000000"}, {-1, &FerroxFX::getParameterName, nullptr},
        {3, &FerroxFX::getParameterLabel, nullptr},      {3, &FerroxFX::getParameterDisplay, nullptr},
    };
    for (const Case& c : cases) {
        // Larger than the bound, so a write that goes too far lands in the buffer and can be
        // detected.
        char text[16];
        std::memset(text, kCanary, sizeof text);
        (effect.*c.query)(c.index, text);
        if (c.expected == nullptr) {
            // With an index outside the store not even a terminator is written, so a caller must
            // not read the buffer as a string after such a query.
            EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, kCanary))
                << "index " << c.index;
        } else {
            EXPECT_STREQ(text, c.expected);
            // Eight characters and the terminator occupy positions 0 to 8; the next byte has to be
            // untouched.
            EXPECT_EQ(text[kVstMaxParamStrLen + 1], kCanary) << c.expected;
        }
    }
}

TEST(FerroxFXStore, SampleRateIsStoredUncheckedThenTheHookRuns) {
    // Zero and a negative rate pass through unchanged, so code in the hook cannot count on a
    // positive rate.
    for (float rate : {48000.0f, 1234.5678f, 0.0f, -1.0f}) {
        RecordingFX effect;
        effect.setSampleRate(rate);
        EXPECT_EQ(effect.getSampleRate(), rate);
        // One hook call and no editor call: the editor is told about parameters only.
        EXPECT_EQ(effect.calls, (std::vector<Call>{{"sampleRate", -1, rate}}));
    }
}

TEST(FerroxFXSpeakers, ArrangementAnswersAndMonoMetering) {
    struct Case {
        VstInt32 inputChannels;
        VstInt32 outputChannels;
        bool answer;
        bool mono;
    };
    // Equal channel counts are not enough: 6/6 and 0/0 are refused like 1/2. Only 1/1 and 2/2 are
    // accepted, and only 1/1 switches mono metering on.
    const Case cases[] = {{1, 1, true, true},   {2, 2, true, false},  {1, 2, false, false},
                          {2, 1, false, false}, {6, 6, false, false}, {0, 0, false, false}};
    for (const Case& c : cases) {
        RecordingFX effect;
        VstSpeakerArrangement mono{};
        mono.numChannels = 1;
        VstSpeakerArrangement dummy{};
        effect.setSpeakerArrangement(&mono, &mono);  // start from true: every case must set it anew
        VstSpeakerArrangement input{};
        VstSpeakerArrangement output{};
        input.numChannels = c.inputChannels;
        output.numChannels = c.outputChannels;
        EXPECT_EQ(effect.setSpeakerArrangement(&input, &output), c.answer)
            << c.inputChannels << "/" << c.outputChannels;
        // A refused pair still updates the metering: 1/2 starts from true here and ends at false.
        EXPECT_EQ(effect.isMonoMetering(), c.mono) << c.inputChannels << "/" << c.outputChannels;
        // A missing arrangement answers false and leaves the metering as it was.
        EXPECT_FALSE(effect.setSpeakerArrangement(nullptr, &dummy));
        EXPECT_FALSE(effect.setSpeakerArrangement(&dummy, nullptr));
        // The 1/1 case is the telling one. Its metering is true, and it would drop to false if a
        // missing arrangement were handled like a refused pair.
        EXPECT_EQ(effect.isMonoMetering(), c.mono);
        // Accepting 2/2 changes the metering flag but not the channel count the host reads from
        // the record.
        EXPECT_EQ(effect.getAeffect()->numInputs, 1) << "the arrangement changed the record";
    }
}

TEST(FerroxFXChunk, SavesTheValuesLittleEndianInIndexOrder) {
    RecordingFX effect;
    effect.setParameter(1, 0.7f);
    void* data = nullptr;
    // Three values of four bytes each, with no header or count in front.
    ASSERT_EQ(effect.getChunk(&data, false), 12);
    ASSERT_NE(data, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The bytes are compared before the next save, since a later save may reuse the memory behind
    // the pointer.
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 12), littleEndian({0.5f, 0.7f, 1.0f}));

    // A program save gives the same bytes; a later save shows later values.
    effect.setParameter(0, 0.0f);
    void* again = nullptr;
    ASSERT_EQ(effect.getChunk(&again, true), 12);
    bytes = static_cast<const unsigned char*>(again);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 12), littleEndian({0.0f, 0.7f, 1.0f}));
}

TEST(FerroxFXChunk, RestoreAppliesCompleteValuesInOrderWithTheStoreRules) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::vector<float> stored;
        std::vector<Call> calls;
    };
    // Takes its first argument by value, so appending to full leaves the original intact for the
    // other cases.
    auto plus = [](std::vector<unsigned char> bytes, std::vector<unsigned char> more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return bytes;
    };
    const std::vector<unsigned char> full = littleEndian({0.25f, 0.75f, 0.0f});
    const std::vector<Call> fullCalls = {{"hook", 0, 0.25f},   {"editor", 0, 0.25f}, {"hook", 1, 0.75f},
                                         {"editor", 1, 0.75f}, {"hook", 2, 0.0f},    {"editor", 2, 0.0f}};
    // Each value belongs to the slot of its position, so a skipped not-a-number does not shift the
    // ones after it. The partial case has 4 + 3 = 7 bytes: one value is applied, the last three
    // bytes are dropped, and slots 1 and 2 keep 0 and 1.
    const Case cases[] = {
        {"whole chunk", full, {0.25f, 0.75f, 0.0f}, fullCalls},
        {"longer chunk: the rest ignored",
         plus(full, littleEndian({0.125f, 0.5f})),
         {0.25f, 0.75f, 0.0f},
         fullCalls},
        {"clamped values",
         littleEndian({2.0f, -3.0f, kInf}),
         {1.0f, 0.0f, 1.0f},
         {{"hook", 0, 1.0f},
          {"editor", 0, 1.0f},
          {"hook", 1, 0.0f},
          {"editor", 1, 0.0f},
          {"hook", 2, 1.0f},
          {"editor", 2, 1.0f}}},
        {"not-a-number keeps its slot",
         littleEndian({0.25f, kNaN, 0.0f}),
         {0.25f, 0.0f, 0.0f},
         {{"hook", 0, 0.25f}, {"editor", 0, 0.25f}, {"hook", 2, 0.0f}, {"editor", 2, 0.0f}}},
        {"one value and a partial one",
         plus(littleEndian({0.125f}), {0x00, 0x00, 0x80}),
         {0.125f, 0.0f, 1.0f},
         {{"hook", 0, 0.125f}, {"editor", 0, 0.125f}}},
        {"less than one value", {0x00, 0x00, 0x80}, {0.5f, 0.0f, 1.0f}, {}},
    };
    for (const Case& c : cases) {
        RecordingFX effect;
        std::vector<unsigned char> bytes = c.bytes;  // exactly the chunk's size, so ASan sees any overread
        // The return value is 0 even when values were applied, so it cannot be used to tell
        // whether a restore took effect.
        EXPECT_EQ(effect.setChunk(bytes.data(), static_cast<VstInt32>(bytes.size()), false), 0) << c.name;
        EXPECT_EQ(storedValues(effect), c.stored) << c.name;
        EXPECT_EQ(effect.calls, c.calls) << c.name;
    }
}

TEST(FerroxFXChunk, RestoreWithoutDataChangesNothing) {
    RecordingFX effect;
    std::vector<unsigned char> bytes = littleEndian({0.25f, 0.75f, 0.0f});
    EXPECT_EQ(effect.setChunk(nullptr, 12, false), 0);
    EXPECT_EQ(effect.setChunk(bytes.data(), 0, false), 0);
    // The buffer does hold 12 valid bytes, so a size whose sign was ignored would change the store
    // and fail the checks below.
    EXPECT_EQ(effect.setChunk(bytes.data(), -12, true), 0);
    EXPECT_EQ(storedValues(effect), (std::vector<float>{0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(effect.calls.empty());
    // Without a place to put the pointer, saving reports a size of 0.
    EXPECT_EQ(effect.getChunk(nullptr, false), 0);
}

TEST(FerroxFXChunk, SaveRestoreRoundTripIsByteIdentical) {
    RecordingFX source;
    // Values that lose bits easily: a long fraction, the smallest denormal and a number just below
    // 1. Rounding, flushing or a trip through decimal text would alter their bytes.
    source.setParameter(0, 0.123456f);
    source.setParameter(1, kDenormal);
    source.setParameter(2, 0.9999999f);
    void* data = nullptr;
    const VstInt32 size = source.getChunk(&data, false);
    const auto* saved = static_cast<const unsigned char*>(data);
    // Copied right away, so the comparison does not depend on how long the source's chunk memory
    // stays valid.
    const std::vector<unsigned char> savedBytes(saved, saved + size);

    // A second effect still holds the table's values, so equal bytes can only come from the
    // restore.
    RecordingFX target;
    target.setChunk(data, size, false);
    void* restored = nullptr;
    // Stops the test on a different size, because the comparison below reads that many bytes from
    // the returned pointer.
    ASSERT_EQ(target.getChunk(&restored, false), size);
    const auto* restoredBytes = static_cast<const unsigned char*>(restored);
    EXPECT_EQ(std::vector<unsigned char>(restoredBytes, restoredBytes + size), savedBytes);
}

TEST(FerroxFXAnswers, ProgramNameVendorAndCapabilities) {
    RecordingFX effect;
    char text[80];
    std::memset(text, kCanary, sizeof text);
    effect.getProgramName(text);
    EXPECT_STREQ(text, "Default");
    // The text ends at position 7, yet the byte at the bound is zero too, although the buffer was
    // filled with the canary: the call writes there as well, and a caller's buffer must have room
    // for the bound plus one.
    EXPECT_EQ(text[kVstMaxProgNameLen], '\0');
    EXPECT_EQ(text[kVstMaxProgNameLen + 1], kCanary);
    std::memset(text, kCanary, sizeof text);
    EXPECT_TRUE(effect.getVendorString(text));
    EXPECT_STREQ(text, "Mossgate Lab");
    EXPECT_EQ(text[kVstMaxVendorStrLen + 1], kCanary);
    for (const char* capability :
         {"receiveVstMidiEvent", "sendVstEvents", "bypass", "plugAsChannelInsert", ""}) {
        // canDo takes a pointer to non-const characters, so a literal needs a writable copy.
        std::string copy = capability;
        // The answer is the same -1 for each capability asked about, an explicit no rather than
        // the 0 for "don't know".
        EXPECT_EQ(effect.canDo(copy.data()), -1) << capability;
    }
}

}  // namespace
