// A small host for the stress suites: loads a built plug-in library with ferrox-host's loader, as a DAW
// does, and drives one effect through its record. The host callback answers the version query and nothing
// else; it neither allocates nor locks, so it may run inside the sections the real-time checks count.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/plugin_library.h"
#include "parameters/edition.h"
#include "platform/vst/aeffect.h"
#include "tests/vst/effect_record.h"

namespace stress {

struct Edition {
    const char* id;
    const char* path;
    VstInt32 paramCount;
    VstInt32 hissOn;  // index of "Hiss On"
    const ferrox::Edition* traits;
};

// The counts and indices as the parameter table gives them (tests/parameters and tests/abi pin them).
inline const Edition kEditions[] = {
    {"KT27G", FERROX_KT27G_PATH, ferrox::parameterCount(ferrox::kEditionWithEditor),
     ferrox::parameterIndex(ferrox::kEditionWithEditor, ferrox::ParameterId::hissOn),
     &ferrox::kEditionWithEditor},
    {"KT27", FERROX_KT27_PATH, ferrox::parameterCount(ferrox::kPlainEdition),
     ferrox::parameterIndex(ferrox::kPlainEdition, ferrox::ParameterId::hissOn), &ferrox::kPlainEdition},
};

constexpr VstInt32 kHissDb = 9;

inline VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

using Entry = ferrox::PluginEntry;

// Each edition's library is loaded at its first use and stays loaded for the life of the process, as in
// a host that keeps its plug-ins; later calls neither allocate nor lock.
inline Entry entryOf(const Edition& edition) {
    static ferrox::PluginLibrary* const withEditor = new ferrox::PluginLibrary(FERROX_KT27G_PATH);
    static ferrox::PluginLibrary* const plain = new ferrox::PluginLibrary(FERROX_KT27_PATH);
    const ferrox::PluginLibrary* library = std::strcmp(edition.path, FERROX_KT27G_PATH) == 0  ? withEditor
                                           : std::strcmp(edition.path, FERROX_KT27_PATH) == 0 ? plain
                                                                                              : nullptr;
    return library != nullptr ? library->entry("VSTPluginMain") : nullptr;
}

// The instance is opened (effOpen) once made.
class Effect : public vsttest::EffectRecord {
  public:
    explicit Effect(const Edition& edition) : EffectRecord(instanceOf(entryOf(edition))) {
        if (record() != nullptr) {
            dispatch(effOpen);
        }
    }

    bool valid() const { return record() != nullptr && record()->magic == kEffectMagic; }

    // Suspend, change rate and block size, resume: what a host does around a settings change.
    void reconfigure(float sampleRate, VstInt32 blockSize) const {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        dispatch(effSetBlockSize, 0, blockSize);
        dispatch(effMainsChanged, 0, 1);
    }

  private:
    static AEffect* instanceOf(Entry entry) { return entry != nullptr ? entry(hostCallback) : nullptr; }
};

// Deterministic pseudo-random numbers for the suites (xorshift64*): the same cases on every run.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    std::uint32_t bits32() { return static_cast<std::uint32_t>(next() >> 32); }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(unit() * n); }
    float anyFloat() {
        const std::uint32_t b = bits32();
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }

  private:
    std::uint64_t state_;
};

// Two channels of one sample type, with the pointer arrays a host hands over.
template <typename Sample>
struct StereoBuffer {
    explicit StereoBuffer(std::size_t frames) : left(frames), right(frames) {}
    void resize(std::size_t frames) {
        left.resize(frames);
        right.resize(frames);
    }
    Sample** channels() {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    // Noise and a sine at roughly full scale: enough to drive every stage into saturation.
    void fillProgramme(Random& random, double level) {
        for (std::size_t i = 0; i < left.size(); ++i) {
            phase += 0.0731;
            left[i] = static_cast<Sample>(level * (0.6 * std::sin(phase) + 0.8 * (random.unit() - 0.5)));
            right[i] = static_cast<Sample>(level * (random.unit() - 0.5) * 2.0);
        }
    }
    std::size_t nonFinite(std::size_t frames) const {
        std::size_t count = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            count += !std::isfinite(left[i]);
            count += !std::isfinite(right[i]);
        }
        return count;
    }

    std::vector<Sample> left;
    std::vector<Sample> right;
    Sample* pointers[2] = {nullptr, nullptr};
    double phase = 0.0;
};

// `blocks` blocks of programme at `level` through both process calls, in place in the two buffers:
// how many non-finite samples came out.
inline std::size_t nonFiniteProgrammeOutput(const Effect& effect, StereoBuffer<float>& floats,
                                            StereoBuffer<double>& doubles, Random& random, int blocks,
                                            VstInt32 frames, double level) {
    const std::size_t n = static_cast<std::size_t>(frames);
    std::size_t bad = 0;
    for (int block = 0; block < blocks; ++block) {
        floats.fillProgramme(random, level);
        doubles.fillProgramme(random, level);
        effect.process(floats.channels(), floats.channels(), frames);
        effect.process(doubles.channels(), doubles.channels(), frames);
        bad += floats.nonFinite(n) + doubles.nonFinite(n);
    }
    return bad;
}

inline std::string editionName(const ::testing::TestParamInfo<Edition>& info) { return info.param.id; }

}  // namespace stress
