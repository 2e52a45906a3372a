// Both built plug-in libraries as a host sees them: entry, identity, parameter tables, limits, state
// chunks across the editions, speaker arrangements, every query, null pointers, audio and exports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/abi/hosted_plugin.h"
#include "tests/lib/float_bytes.h"
#include "tests/vst/requests.h"
#include "tests/wine/edition_tables.h"

namespace hosting {

// These statics are shared by every effect in the process, so a test that needs a clean log or a
// certain version answer must set it up itself.
std::atomic<VstIntPtr> Host::versionAnswer{2400};
std::mutex Host::mutex;
std::vector<HostCall> Host::calls;

namespace {

// Fills buffers before a query. It is neither the zero terminator nor a printable character, so a
// byte written over it stands out.
constexpr char kCanary = '\x7f';
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using ferrox::probe::ExpectedEdition;
using ferrox::probe::ExpectedParameter;
using floatbytes::littleEndian;

// One library under test. Its expectations are looked up by key rather than stored here.
struct Edition {
    const char* id;
    const char* path;
    const char* expectedKey;  // the edition's row in the expected tables the wine probe checks too
    // Index of "Hiss On": 14 where the three VU rows precede it, 11 where they are absent.
    VstInt32 hissOn;

    // Returns a reference, so a key without a row has nothing to give back and throws, which fails
    // the test.
    const ExpectedEdition& expected() const {
        for (const ExpectedEdition& edition : ferrox::probe::expectedEditions()) {
            if (std::string(edition.key) == expectedKey) return edition;
        }
        throw std::logic_error(std::string("no expected edition ") + expectedKey);
    }
    const std::vector<ExpectedParameter>& parameters() const { return expected().parameters; }
    VstInt32 flags() const {
        return ferrox::probe::kExpectedBaseFlags | (expected().withEditor ? effFlagsHasEditor : 0);
    }
};

const Edition kEditions[] = {
    {"KT27G", FERROX_KT27G_PATH, "G", 14},
    {"KT27", FERROX_KT27_PATH, "plain", 11},
};

// Reads the parameters one by one instead of through the chunk, so a restore is checked by another
// path than the chunk itself.
std::vector<float> values(const Effect& effect, std::size_t count) {
    std::vector<float> result;
    for (std::size_t i = 0; i < count; ++i) {
        result.push_back(effect.get(static_cast<VstInt32>(i)));
    }
    return result;
}

std::vector<float> defaults(const Edition& edition) {
    std::vector<float> result;
    for (const ExpectedParameter& p : edition.parameters()) {
        result.push_back(p.defaultValue);
    }
    return result;
}

class EditionTest : public ::testing::TestWithParam<Edition> {
  protected:
    // A fatal failure here makes the framework skip the test body, so the bodies can use the
    // library and the entry without checking them.
    void SetUp() override {
        library = std::make_unique<PluginLibrary>(GetParam().path);
        ASSERT_TRUE(library->isOpen()) << library->error();
        entry = library->entry("VSTPluginMain");
        ASSERT_NE(entry, nullptr);
        // An earlier test may have left the answer at 0, with which the entry returns null.
        // Emptying the log as well lets a test count calls from its own makeEffect() onwards.
        Host::versionAnswer = 2400;
        Host::takeCalls();
    }
    // Uses EXPECT because the fatal ASSERT macros need a function returning void.
    std::unique_ptr<Effect> makeEffect() const {
        auto effect = std::make_unique<Effect>(entry);
        EXPECT_NE(effect->record(), nullptr);
        return effect;
    }
    VstInt32 count() const { return static_cast<VstInt32>(GetParam().parameters().size()); }

    // Tests hold their effects as locals, which are destroyed before this member, so the functions
    // their records point to stay loaded for as long as the effects live.
    std::unique_ptr<PluginLibrary> library;
    Entry entry = nullptr;
};

TEST_P(EditionTest, EntryAsksTheHostVersionAndGivesNothingToAHostAnsweringZero) {
    // Both exported names must behave alike, so the whole sequence runs for each.
    for (const char* name : {"VSTPluginMain", "main"}) {
        Host::versionAnswer = 0;
        Host::takeCalls();
        Entry function = library->entry(name);
        ASSERT_NE(function, nullptr) << name;
        EXPECT_EQ(function(Host::callback), nullptr) << name;
        const std::vector<HostCall> calls = Host::takeCalls();
        // Exactly one call shows that the entry asks for the version and gives up without any
        // further request.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterVersion);
        EXPECT_EQ(function(nullptr), nullptr) << name;

        Host::versionAnswer = 2400;
        AEffect* record = function(Host::callback);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->magic, kEffectMagic);
        // This record is not wrapped in an Effect, so the test closes it itself; the record must
        // not be used afterwards.
        EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
    }
}

TEST_P(EditionTest, RecordAndIdentity) {
    const Edition& edition = GetParam();
    auto effect = makeEffect();
    const AEffect* record = effect->record();
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->uniqueID, ferrox::probe::kExpectedUniqueId);
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->numPrograms, 0);
    EXPECT_EQ(record->numParams, count());
    EXPECT_EQ(record->flags, edition.flags());
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->initialDelay, 0);
    EXPECT_EQ(record->ioRatio, 1.0f);

    struct TextQuery {
        VstInt32 opcode;
        // Index of the last byte the plug-in may write, so a query may touch bound + 1 bytes.
        std::size_t bound;
        std::string expected;
    };
    const TextQuery texts[] = {
        {effGetEffectName, 32, edition.expected().effectName},
        {effGetProductString, 64, edition.expected().effectName},
        {effGetVendorString, 64, ferrox::probe::kExpectedVendor},
        {effGetProgramName, 24, "Default"},
    };
    for (const TextQuery& query : texts) {
        // Larger than the greatest bound of 64, which leaves room for the canary at index 65.
        char buffer[80];
        std::memset(buffer, kCanary, sizeof buffer);
        effect->dispatch(query.opcode, 0, 0, buffer);
        EXPECT_EQ(std::string(buffer), query.expected) << "opcode " << query.opcode;
        // A zero is expected at the bound itself even for a short text. "Default" ends at index 7,
        // yet index 24 must be zero too.
        EXPECT_EQ(buffer[query.bound], '\0') << "opcode " << query.opcode;
        EXPECT_EQ(buffer[query.bound + 1], kCanary) << "opcode " << query.opcode << " wrote beyond its bound";
    }
    // The temporary string lives until the call returns, and its 40 characters cover the 33 bytes
    // this query may write.
    EXPECT_EQ(effect->dispatch(effGetEffectName, 0, 0, std::string(40, ' ').data()), 1);
    EXPECT_EQ(effect->dispatch(effGetVendorVersion), ferrox::probe::kExpectedVendorVersion);
    EXPECT_EQ(effect->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(effect->dispatch(effGetPlugCategory), kPlugCategEffect);
}

TEST_P(EditionTest, AnswersToEveryOtherQuery) {
    auto effect = makeEffect();
    char text[256] = {};
    VstParameterProperties properties{};
    VstPinProperties pin{};
    // Only the edition with editor has a rectangle and opens (here in a parent that is no window).
    const VstIntPtr hasEditor = (GetParam().flags() & effFlagsHasEditor) != 0 ? 1 : 0;
    // The order matters for the editor rows: open comes before idle and close, so the editor is
    // closed again before the remaining checks.
    const vsttest::Request queries[] = {
        {"program", effGetProgram, 0, 0, nullptr, 0},
        {"program name indexed", effGetProgramNameIndexed, 0, 0, text, 0},
        {"tail size", effGetTailSize, 0, 0, nullptr, 0},
        {"bypass", effSetBypass, 0, 1, nullptr, 0},
        {"64-bit precision", effSetProcessPrecision, 0, kVstProcessPrecision64, nullptr, 0},
        {"32-bit precision", effSetProcessPrecision, 0, kVstProcessPrecision32, nullptr, 0},
        {"parameter properties", effGetParameterProperties, 0, 0, &properties, 0},
        {"input properties", effGetInputProperties, 0, 0, &pin, 0},
        {"string to parameter", effString2Parameter, 0, 0, text, 0},
        {"editor rectangle", effEditGetRect, 0, 0, text, hasEditor},
        {"editor open", effEditOpen, 0, 0, text, hasEditor},
        {"editor idle", effEditIdle, 0, 0, nullptr, 0},
        {"editor close", effEditClose, 0, 0, nullptr, 0},
    };
    for (const vsttest::Request& q : queries) {
        EXPECT_EQ(effect->dispatch(q.opcode, q.index, q.value, q.ptr), q.expected) << q.name;
    }
    // Starts at -1 and runs up to count(), so one index on each side of the table is included;
    // those are answered with 1 as well.
    for (VstInt32 index = -1; index <= count(); ++index) {
        EXPECT_EQ(effect->dispatch(effCanBeAutomated, index), 1) << "index " << index;
    }
    // The answer is -1 for each name, whether it is a known capability or the meaningless "x". The
    // copy provides the writable pointer that dispatch takes.
    for (const char* capability : {"receiveVstMidiEvent", "sendVstEvents", "bypass", "offline", "x"}) {
        std::string copy = capability;
        EXPECT_EQ(effect->dispatch(effCanDo, 0, 0, copy.data()), -1) << capability;
    }
    VstSpeakerArrangement dummy{};
    // Both pointers start out non-null, so finding them null afterwards shows that the plug-in
    // cleared them although it answered 0.
    VstSpeakerArrangement* input = &dummy;
    VstSpeakerArrangement* output = &dummy;
    EXPECT_EQ(effect->dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);

    // Program 3 does not exist, and selecting it must leave program 0 and its name in place just
    // as selecting 0 does.
    for (VstIntPtr program : {VstIntPtr{0}, VstIntPtr{3}}) {
        effect->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(effect->dispatch(effGetProgram), 0);
        EXPECT_EQ(effect->text(effGetProgramName), "Default");
    }
    std::string newName = "Renamed";
    effect->dispatch(effSetProgramName, 0, 0, newName.data());
    EXPECT_EQ(effect->text(effGetProgramName), "Default");

    // Lifecycle requests change nothing the host can see and call nothing back.
    const std::vector<unsigned char> before = effect->chunk();
    // Follows a host's usual order: open, block size, mains on, start, stop, mains off.
    effect->dispatch(effOpen);
    effect->dispatch(effSetBlockSize, 0, 64);
    effect->dispatch(effMainsChanged, 0, 1);
    effect->dispatch(effStartProcess);
    effect->dispatch(effStopProcess);
    effect->dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(effect->chunk(), before);
    // SetUp emptied the log before the effect was made, so this count covers every request in the
    // test, not just the lifecycle ones.
    EXPECT_TRUE(Host::takeCalls().size() == 1) << "only the entry's version query reaches the host";
}

TEST_P(EditionTest, ParameterTableDefaultsAndDisplays) {
    const Edition& edition = GetParam();
    auto effect = makeEffect();
    for (VstInt32 i = 0; i < count(); ++i) {
        const ExpectedParameter& p = edition.parameters()[i];
        EXPECT_EQ(effect->get(i), p.defaultValue) << p.name;
        struct Query {
            VstInt32 opcode;
            const char* expected;
        };
        for (const Query& query : {Query{effGetParamName, p.name}, Query{effGetParamLabel, p.label},
                                   Query{effGetParamDisplay, p.defaultDisplay}}) {
            // With a text limit of 8, a name such as "EQ Curve" fills indices 0 to 7 and ends at
            // 8, so index 9 must still hold the canary.
            char buffer[16];
            std::memset(buffer, kCanary, sizeof buffer);
            effect->dispatch(query.opcode, i, 0, buffer);
            EXPECT_STREQ(buffer, query.expected) << "index " << i;
            EXPECT_EQ(buffer[kVstMaxParamStrLen + 1], kCanary) << "index " << i;
        }
    }
    // Outside the table: the host's buffer stays as it was and the value reads 0.
    for (VstInt32 index : {-1, count(), 1000}) {
        EXPECT_EQ(effect->get(index), 0.0f);
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            char buffer[16];
            std::memset(buffer, kCanary, sizeof buffer);
            effect->dispatch(opcode, index, 0, buffer);
            // The length is given explicitly because an untouched buffer contains no terminator.
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, kCanary));
        }
    }
}

TEST_P(EditionTest, StoredValuesAreLimitedAndShownTruncated) {
    auto effect = makeEffect();
    struct Case {
        float value;
        float stored;
        const char* display;
    };
    // 0.7f is really about 0.69999999, so cutting after six decimals gives 0.699999 where rounding
    // would give 0.700000. Likewise 0.9999999f must not show as 1.000000. Infinity is limited like
    // any value above 1.
    const Case cases[] = {
        {0.7f, 0.7f, "0.699999"},     {0.9999999f, 0.9999999f, "0.999999"},
        {1.5f, 1.0f, "1.000000"},     {-0.2f, 0.0f, "0.000000"},
        {0.625f, 0.625f, "0.625000"}, {std::numeric_limits<float>::infinity(), 1.0f, "1.000000"},
    };
    for (const Case& c : cases) {
        // Index 3 is "EQ RecLo" in both editions, so the same cases serve both.
        effect->set(3, c.value);
        EXPECT_EQ(effect->get(3), c.stored) << c.value;
        EXPECT_EQ(effect->text(effGetParamDisplay, 3), c.display) << c.value;
    }
    // A not-a-number and indices outside the table change nothing.
    effect->set(3, 0.25f);
    // Comparing chunks checks all parameters at once, so a write that landed on a neighbouring
    // index would show too.
    const std::vector<unsigned char> before = effect->chunk();
    effect->set(3, kNaN);
    effect->set(-1, 0.9f);
    effect->set(count(), 0.9f);
    EXPECT_EQ(effect->chunk(), before);
}

TEST_P(EditionTest, FreshChunkHoldsTheDefaultsLittleEndian) {
    const Edition& edition = GetParam();
    auto effect = makeEffect();
    const std::vector<unsigned char> chunk = effect->chunk();
    // Four bytes for each parameter and no header: 17 values give 68 bytes, 14 give 56.
    ASSERT_EQ(chunk.size(), edition.parameters().size() * 4);
    // The first value is the input gain's default, 0.5f, whose bit pattern 0x3F000000 is stored
    // with the low byte first.
    EXPECT_EQ(std::vector<unsigned char>(chunk.begin(), chunk.begin() + 4),
              (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x3F}));
    EXPECT_EQ(chunk, littleEndian(defaults(edition)));
    void* program = nullptr;
    // Index 1 asks for the program's chunk instead of the bank's; both must hold the same bytes.
    const VstIntPtr size = effect->dispatch(effGetChunk, 1, 0, &program);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(program),
                                         static_cast<unsigned char*>(program) + size),
              chunk);
}

TEST_P(EditionTest, RestoreLimitsValuesAndIgnoresWhatItCannotUse) {
    const Edition& edition = GetParam();
    const std::size_t n = edition.parameters().size();
    // The filler 0.25 is no parameter's default, so an entry the restore skipped would be noticed.
    std::vector<float> chunkValues(n, 0.25f);
    chunkValues[0] = 2.0f;
    chunkValues[1] = -3.0f;
    chunkValues[2] = kNaN;
    std::vector<float> expected(n, 0.25f);
    expected[0] = 1.0f;
    expected[1] = 0.0f;
    // A not-a-number leaves the stored value alone, which in a fresh effect is still the default;
    // the entries after it are applied as usual.
    expected[2] = edition.parameters()[2].defaultValue;

    auto effect = makeEffect();
    std::vector<unsigned char> bytes = littleEndian(chunkValues);
    bytes.push_back(0xAB);  // a longer chunk: the rest is ignored
    effect->restore(bytes);
    EXPECT_EQ(values(*effect, n), expected);

    // Nothing to read: nothing changes.
    const std::vector<unsigned char> before = effect->chunk();
    // Four ways to offer nothing usable: size 0, a null pointer, a negative size, and three bytes,
    // one short of a single float.
    effect->dispatch(effSetChunk, 0, 0, bytes.data());
    effect->dispatch(effSetChunk, 0, 16, nullptr);
    effect->dispatch(effSetChunk, 0, -4, bytes.data());
    effect->restore({0x00, 0x00, 0x80});
    EXPECT_EQ(effect->chunk(), before);
    EXPECT_TRUE(Host::takeCalls().size() == 1) << "a restore reports no automation";
}

TEST_P(EditionTest, SpeakerArrangements) {
    auto effect = makeEffect();
    struct Case {
        VstInt32 input;
        VstInt32 output;
        VstIntPtr answer;
    };
    // Only equal counts of one or two channels are accepted; mixed counts, 6 and 0 are refused.
    const Case cases[] = {{1, 1, 1}, {2, 2, 1}, {1, 2, 0}, {2, 1, 0}, {6, 6, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        VstSpeakerArrangement input{};
        VstSpeakerArrangement output{};
        input.numChannels = c.input;
        output.numChannels = c.output;
        EXPECT_EQ(effect->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output),
                  c.answer)
            << c.input << " in, " << c.output << " out";
        // The record keeps two inputs and outputs even after mono has been accepted.
        EXPECT_EQ(effect->record()->numInputs, 2);
        EXPECT_EQ(effect->record()->numOutputs, 2);
    }
    VstSpeakerArrangement stereo{};
    stereo.numChannels = 2;
    // The input arrangement travels in the integer argument, so the 0 here is a null input; the
    // next call leaves out the output instead.
    EXPECT_EQ(effect->dispatch(effSetSpeakerArrangement, 0, 0, &stereo), 0);
    EXPECT_EQ(effect->dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&stereo), nullptr),
              0);
}

TEST_P(EditionTest, RequestsWithNullPointersAnswerZeroAndChangeNothing) {
    auto effect = makeEffect();
    // Moves one value off its default, so a request that reset the parameters would be noticed.
    effect->set(0, 0.3f);
    const std::vector<unsigned char> before = effect->chunk();
    for (VstInt32 opcode : vsttest::kPointerOpcodes) {
        EXPECT_EQ(effect->dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
        // 68 is the size of a full chunk of 17 floats, so a chunk request looks plausible in
        // everything but its pointer.
        EXPECT_EQ(effect->dispatch(opcode, 0, 68, nullptr), 0) << "opcode " << opcode;
    }
    EXPECT_EQ(effect->chunk(), before);
}

// Audio through the record's process pointers. Hiss off, filters never designed, gains at 0 dB: y = erf(x).
TEST_P(EditionTest, FreshEffectSaturatesWithTheDefaultGains) {
    auto effect = makeEffect();
    effect->set(GetParam().hissOn, 0.0f);
    AEffect* record = effect->record();
    // Covers silence, both signs, a tiny value and 6.0, far beyond full scale, where erf has
    // reached 1 in double precision.
    const std::vector<double> samples = {0.0, 0.25, -0.5, 0.999, 6.0, -1.0e-3, 0.0, 0.125};
    const std::size_t frames = samples.size();

    // The right channel plays the samples backwards, so swapped or mixed channels would give wrong
    // values.
    std::vector<double> left(samples), right(samples.rbegin(), samples.rend());
    // The same array serves as inputs and outputs, so this run also checks processing in place;
    // the float run below uses separate buffers.
    double* channels[] = {left.data(), right.data()};
    record->processDoubleReplacing(record, channels, channels, static_cast<VstInt32>(frames));
    std::vector<float> leftF(samples.begin(), samples.end()), rightF(samples.rbegin(), samples.rend());
    std::vector<float> outLeft(frames), outRight(frames);
    float* inputs[] = {leftF.data(), rightF.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    record->processReplacing(record, inputs, outputs, static_cast<VstInt32>(frames));

    for (std::size_t i = 0; i < frames; ++i) {
        const double x = samples[i];
        const double xr = samples[frames - 1 - i];
        // The processor's erf may differ from this C library's in the last bit; silence stays exact.
        EXPECT_DOUBLE_EQ(left[i], std::erf(x)) << "frame " << i;
        EXPECT_DOUBLE_EQ(right[i], std::erf(xr)) << "frame " << i;
        // The sample is narrowed to float before erf is taken, as the plug-in receives it: 0.999
        // has no exact float value, so starting from the double could give another result.
        EXPECT_FLOAT_EQ(outLeft[i], static_cast<float>(std::erf(static_cast<double>(static_cast<float>(x)))));
        EXPECT_FLOAT_EQ(outRight[i],
                        static_cast<float>(std::erf(static_cast<double>(static_cast<float>(xr)))));
        // The comparisons above allow a few units in the last place, so silence gets an exact
        // check of its own.
        if (x == 0.0) {
            EXPECT_EQ(left[i], 0.0);
            EXPECT_EQ(outLeft[i], 0.0f);
        }
    }
    // Blocks of zero or negative length write nothing.
    float untouched = 0.5f;
    float* single[] = {&untouched, &untouched};
    record->processReplacing(record, single, single, 0);
    record->processReplacing(record, single, single, -5);
    EXPECT_EQ(untouched, 0.5f);
}

// The seed restarts with each call and runs on across the blocks, so every effect gets the same
// input and outputs can be compared value by value.
std::vector<double> renderNoise(const Effect& effect, int blocks) {
    constexpr int kFrames = 256;
    std::vector<double> rendered;
    std::uint32_t seed = 1;
    for (int b = 0; b < blocks; ++b) {
        std::vector<double> left(kFrames), right(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            // Relies on unsigned arithmetic wrapping at 32 bits.
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^24 give a value from 0 to just below 1, shifted to
            // -0.5 up to 0.5. The first seed, 1015568748, gives 3967065 / 16777216 - 0.5, about
            // -0.264, and the right channel gets about 0.132.
            left[i] = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
            right[i] = -left[i] * 0.5;
        }
        double* channels[] = {left.data(), right.data()};
        AEffect* record = effect.record();
        record->processDoubleReplacing(record, channels, channels, kFrames);
        // Appends the whole left block and then the right, so the result is 512 values per block
        // and not interleaved.
        rendered.insert(rendered.end(), left.begin(), left.end());
        rendered.insert(rendered.end(), right.begin(), right.end());
    }
    return rendered;
}

TEST_P(EditionTest, RestoredStateSoundsLikeTheSavedOne) {
    const Edition& edition = GetParam();
    auto original = makeEffect();
    // The chunk holds parameter values alone, so each effect in this test must be given the sample
    // rate separately.
    original->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // These indices mean the same in both editions. The values run from 0.1 at index 0 to 0.9 at
    // index 8, so none is changed by the limits.
    for (VstInt32 index : {0, 2, 3, 4, 5, 6, 7, 8}) {
        original->set(index, 0.1f + 0.1f * static_cast<float>(index));
    }
    original->set(edition.hissOn, 0.0f);
    const std::vector<unsigned char> saved = original->chunk();

    auto restored = makeEffect();
    restored->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    restored->restore(saved);
    EXPECT_EQ(restored->chunk(), saved);

    auto plain = makeEffect();
    plain->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // With hiss off here too, this effect differs from the original only in the settings made in
    // the loop, so the last check measures just those.
    plain->set(edition.hissOn, 0.0f);

    // Each effect renders once from its fresh state, and the results must be equal to the last
    // bit, without tolerance.
    const std::vector<double> expected = renderNoise(*original, 8);
    EXPECT_EQ(renderNoise(*restored, 8), expected);
    EXPECT_NE(renderNoise(*plain, 8), expected) << "the settings should change the sound";
}

INSTANTIATE_TEST_SUITE_P(BothEditions, EditionTest, ::testing::ValuesIn(kEditions),
                         [](const ::testing::TestParamInfo<Edition>& param) {
                             // The framework allows only letters, digits and underscores in these
                             // names, so an id must keep to them.
                             return std::string(param.param.id);
                         });

// A chunk of one edition restored into the other applies its values by position.
TEST(CrossEdition, ChunksApplyByPosition) {
    // Declared before the effects, and so destroyed after them, because the effects' records point
    // to functions in these libraries.
    PluginLibrary withEditor(FERROX_KT27G_PATH);
    PluginLibrary plain(FERROX_KT27_PATH);
    ASSERT_TRUE(withEditor.isOpen() && plain.isOpen()) << withEditor.error() << plain.error();
    // There is no fixture here to reset the answer, and a 0 left by another test would make both
    // entries return null.
    Host::versionAnswer = 2400;

    std::vector<float> seventeen;
    for (int i = 0; i < 17; ++i) {
        // Multiples of 1/32 are exact as floats, all different and at most 17/32, so they pass the
        // limits unchanged and a shift by one position would show.
        seventeen.push_back(static_cast<float>(i + 1) / 32.0f);
    }
    Effect plainEffect(plain.entry("VSTPluginMain"));
    plainEffect.restore(littleEndian(seventeen));
    // "HB Attn", "Hiss On", "HB On" and "Anarchy" receive the values of "VU Ref", "VU Hold", "VU Path" and
    // "HB Attn".
    EXPECT_EQ(values(plainEffect, 14), std::vector<float>(seventeen.begin(), seventeen.begin() + 14));

    std::vector<float> fourteen;
    for (int i = 0; i < 14; ++i) {
        // The largest value is 14/64, or 0.21875, below each nonzero default, so a restored entry
        // cannot be mistaken for one that kept such a default.
        fourteen.push_back(static_cast<float>(i + 1) / 64.0f);
    }
    Effect editorEffect(withEditor.entry("VSTPluginMain"));
    editorEffect.restore(littleEndian(fourteen));
    // The short chunk fills indices 0 to 13; "Hiss On", "HB On" and "Anarchy" keep their defaults.
    std::vector<float> expected = fourteen;
    // The 14 restored values and these three defaults make up the 17 parameters.
    expected.insert(expected.end(), {1.0f, 1.0f, 0.0f});
    EXPECT_EQ(values(editorEffect, 17), expected);
}

TEST(CrossEdition, EffectsShareNoState) {
    PluginLibrary library(FERROX_KT27G_PATH);
    ASSERT_TRUE(library.isOpen()) << library.error();
    Host::versionAnswer = 2400;
    Effect first(library.entry("VSTPluginMain"));
    // The second effect comes from the other entry name, so the check also covers two instances
    // made through different entries.
    Effect second(library.entry("main"));
    first.set(0, 0.1f);
    // Sets everything in the first effect to 0, while the second must still show its defaults, 0.5
    // for "Input" and 0.625 for "VU Ref".
    first.restore(littleEndian(std::vector<float>(17, 0.0f)));
    EXPECT_EQ(second.get(0), 0.5f);
    EXPECT_EQ(second.get(10), 0.625f);
}

// Nothing of ours but the two entries is visible to the dynamic linker.
TEST(Exports, OnlyTheTwoEntries) {
    for (const char* path : {FERROX_KT27G_PATH, FERROX_KT27_PATH}) {
        // The quotes keep a path with spaces in one piece. Error text is discarded, as a failed
        // run shows in the exit status checked below.
        const std::string command = std::string("nm -D --defined-only '") + path + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> symbols;
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text(line);
            const std::size_t end = text.find_last_not_of("\r\n");
            // For a line of nothing but line ends, end is npos and end + 1 wraps to 0, which gives
            // an empty text.
            text = text.substr(0, end + 1);
            const std::size_t space = text.find_last_of(' ');
            // Each line ends with the symbol's name, after its address and type. Without a space,
            // npos + 1 is again 0 and the whole text is kept.
            symbols.insert(text.substr(space + 1));
        }
        // Checked before the names, so a failing tool is reported as such and not as missing
        // symbols.
        ASSERT_EQ(pclose(pipe), 0) << command;
        EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"})) << path;
    }
}

}  // namespace
}  // namespace hosting
