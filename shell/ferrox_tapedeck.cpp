#include "shell/ferrox_tapedeck.h"

#include "dsp/hiss_seed.h"
#include "parameters/edition.h"
#include "platform/os/tick_count.h"
#include "platform/vst/vst_text.h"

#ifndef FERROX_WITH_EDITOR
#error "FERROX_WITH_EDITOR must be 1 (edition with editor) or 0 (plain edition)"
#endif
#if FERROX_WITH_EDITOR
#include "editor/ferrox_tapedeck_gui.h"
#endif

namespace {
#if FERROX_WITH_EDITOR
constexpr const ferrox::Edition& kEdition = ferrox::kEditionWithEditor;
#else
constexpr const ferrox::Edition& kEdition = ferrox::kPlainEdition;
#endif

using ferrox::ParameterId;

// Both editions share it, so a host may hand the chunk of one to the other.
constexpr VstInt32 kUniqueId = vstFourCC('K', 'T', '2', '7');

constexpr VstInt32 kParameterCount = ferrox::parameterCount(kEdition);
constexpr auto kIds = ferrox::parameterIds(kEdition);

// The edition's index of a parameter it carries.
constexpr VstInt32 indexOf(ParameterId id) { return ferrox::parameterIndex(kEdition, id); }
}  // namespace

FerroxTapedeck::FerroxTapedeck(audioMasterCallback master)
    : FerroxFX(master, static_cast<std::uint16_t>(kParameterCount)),
      processor(ferrox::nextInstanceHissSeed(ferrox::os::tickCountMs())) {
    for (VstInt32 i = 0; i < kParameterCount; ++i) {
        const ferrox::ParameterRow& row = ferrox::parameterRow(kIds[i]);
        loadParameter(i, row.name, row.label, row.defaultValue);
    }
    setUniqueID(kUniqueId);
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    programsAreChunks();
    canDoubleReplacing();
    // No hook runs here: the filters stay transparent until the host sets a sample rate, changes a
    // parameter or restores a chunk.
#if FERROX_WITH_EDITOR
    // Its base registers it with setEditor, which raises effFlagsHasEditor; the base deletes it.
    gui = new ferrox::FerroxTapedeckGUI(this);
#endif
}

FerroxTapedeck::~FerroxTapedeck() = default;

float FerroxTapedeck::valueOf(ParameterId id) const { return parameterValue(indexOf(id)); }

ferrox::BlockSettings FerroxTapedeck::blockSettings() const {
    ferrox::BlockSettings settings;
    settings.input = valueOf(ParameterId::input);
    settings.output = valueOf(ParameterId::output);
    settings.hissDb = valueOf(ParameterId::hissLevel);
    settings.hissOn = valueOf(ParameterId::hissOn);
    if constexpr (ferrox::carries(kEdition, ParameterId::vuPath))
        settings.vuPath = valueOf(ParameterId::vuPath);
    return settings;
}

ferrox::MeterFeed* FerroxTapedeck::meterFeed() {
#if FERROX_WITH_EDITOR
    ferrox::MeterFeed& feed = gui->meterFeed();
    feed.monoMetering.store(isMonoMetering(), std::memory_order_relaxed);
    return &feed;
#else
    return nullptr;
#endif
}

void FerroxTapedeck::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    processor.processReplacing(inputs, outputs, sampleFrames, blockSettings(), meterFeed());
}

void FerroxTapedeck::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    processor.processDoubleReplacing(inputs, outputs, sampleFrames, blockSettings(), meterFeed());
}

ferrox::EqualiserSettings FerroxTapedeck::StoreReader::equaliser() const {
    ferrox::EqualiserSettings settings;
    settings.curve = deck_.valueOf(ParameterId::eqCurve);
    settings.recLo = deck_.valueOf(ParameterId::eqRecLo);
    settings.recHi = deck_.valueOf(ParameterId::eqRecHi);
    settings.repLo = deck_.valueOf(ParameterId::eqRepLo);
    settings.repHi = deck_.valueOf(ParameterId::eqRepHi);
    settings.anarchy = deck_.valueOf(ParameterId::anarchy);
    return settings;
}

ferrox::HeadBumpSettings FerroxTapedeck::StoreReader::headBump() const {
    ferrox::HeadBumpSettings settings;
    settings.frequency = deck_.valueOf(ParameterId::hbFreq);
    settings.strength = deck_.valueOf(ParameterId::hbStrength);
    settings.attenuation = deck_.valueOf(ParameterId::hbAttenuation);
    settings.on = deck_.valueOf(ParameterId::hbOn);
    return settings;
}

void FerroxTapedeck::updateEqualiser() { processor.updateEqualiser(StoreReader(*this)); }

void FerroxTapedeck::updateHeadBump() { processor.updateHeadBump(StoreReader(*this)); }

void FerroxTapedeck::sampleRateChanged(float rate) {
    updateHeadBump();
    updateEqualiser();
#if FERROX_WITH_EDITOR
    // The processor's usable rate: an unusable one leaves the meter at the last usable rate.
    gui->setVuSampleRate(processor.usableSampleRate());
#endif
    (void)rate;
}

void FerroxTapedeck::parameterChanged(VstInt32 index, float value) {
    const ParameterId id = kIds[index];
    switch (ferrox::parameterRow(id).group) {
        case ferrox::ParameterGroup::equaliser:
            updateEqualiser();
            break;
        case ferrox::ParameterGroup::headBump:
            updateHeadBump();
            break;
        case ferrox::ParameterGroup::meter:
#if FERROX_WITH_EDITOR
            // The meter's settings reach it only while the editor's controls exist; the path is read
            // by the processor at its next block.
            if (id == ParameterId::vuRef) gui->setVuReference(value);
            if (id == ParameterId::vuHold) gui->setVuHold(ferrox::isOn(id, value));
#endif
            break;
        case ferrox::ParameterGroup::gain:
        case ferrox::ParameterGroup::hiss:
            // Read by the processor at its next block.
            break;
    }
    (void)value;
}

bool FerroxTapedeck::getEffectName(char* name) {
    vstCopyText(name, kEdition.effectName, kVstMaxEffectNameLen);
    return true;
}

bool FerroxTapedeck::getProductString(char* text) {
    vstCopyText(text, kEdition.effectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 FerroxTapedeck::getVendorVersion() { return ferrox::kVendorVersion; }

VstPlugCategory FerroxTapedeck::getPlugCategory() { return kPlugCategEffect; }
