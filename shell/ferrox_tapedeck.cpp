#include "shell/ferrox_tapedeck.h"

#include "dsp/hiss_seed.h"
#include "platform/os/tick_count.h"
#include "platform/vst/vst_text.h"
#include "shell/parameter_tables.h"

#ifndef FERROX_WITH_EDITOR
#error "FERROX_WITH_EDITOR must be 1 (edition with editor) or 0 (plain edition)"
#endif
#if FERROX_WITH_EDITOR
#include "editor/ferrox_tapedeck_gui.h"
#endif

namespace {
#if FERROX_WITH_EDITOR
namespace edition = ferrox::with_editor;
#else
namespace edition = ferrox::plain;
#endif
}  // namespace

FerroxTapedeck::FerroxTapedeck(audioMasterCallback master)
    : FerroxFX(master, static_cast<std::uint16_t>(edition::kParameterCount)),
      processor(ferrox::nextInstanceHissSeed(ferrox::os::tickCountMs())) {
    loadParameterTable(edition::parameterTable);
    setUniqueID(ferrox::kUniqueId);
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

ferrox::BlockSettings FerroxTapedeck::blockSettings() const {
    ferrox::BlockSettings settings;
    settings.input = parameterValue(ferrox::kInput);
    settings.output = parameterValue(ferrox::kOutput);
    settings.hissDb = parameterValue(ferrox::kHissDb);
    settings.hissOn = parameterValue(edition::kHissOn);
#if FERROX_WITH_EDITOR
    settings.vuPath = parameterValue(edition::kVuPath);
#endif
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

// The ticket is taken before the store is read, so that of two threads redesigning at once the one that
// read the newer values publishes last.
void FerroxTapedeck::updateEqualiser() {
    const auto ticket = processor.takeEqualiserTicket();
    ferrox::EqualiserSettings settings;
    settings.curve = parameterValue(ferrox::kEqCurve);
    settings.recLo = parameterValue(ferrox::kEqRecLo);
    settings.recHi = parameterValue(ferrox::kEqRecHi);
    settings.repLo = parameterValue(ferrox::kEqRepLo);
    settings.repHi = parameterValue(ferrox::kEqRepHi);
    settings.anarchy = parameterValue(edition::kAnarchy);
    processor.updateEqualiser(settings, getSampleRate(), ticket);
}

void FerroxTapedeck::updateHeadBump() {
    const auto ticket = processor.takeHeadBumpTicket();
    ferrox::HeadBumpSettings settings;
    settings.frequency = parameterValue(ferrox::kHeadBumpFrequency);
    settings.strength = parameterValue(ferrox::kHeadBumpStrength);
    settings.attenuation = parameterValue(edition::kHeadBumpAttenuation);
    settings.on = parameterValue(edition::kHeadBumpOn);
    processor.updateHeadBump(settings, getSampleRate(), ticket);
}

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
    switch (index) {
        case ferrox::kEqCurve:
        case ferrox::kEqRecLo:
        case ferrox::kEqRecHi:
        case ferrox::kEqRepLo:
        case ferrox::kEqRepHi:
        case edition::kAnarchy:
            updateEqualiser();
            break;
        case ferrox::kHeadBumpFrequency:
        case ferrox::kHeadBumpStrength:
        case edition::kHeadBumpAttenuation:
        case edition::kHeadBumpOn:
            updateHeadBump();
            break;
#if FERROX_WITH_EDITOR
        // The meter's settings reach it only while the editor's controls exist.
        case edition::kVuRef:
            gui->setVuReference(value);
            break;
        case edition::kVuHold:
            gui->setVuHold(value > 0.5f);
            break;
#endif
        default:
            // Gains, hiss and the meter path: the processor reads them at its next block.
            (void)value;
            break;
    }
}

bool FerroxTapedeck::getEffectName(char* name) {
    vstCopyText(name, edition::kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool FerroxTapedeck::getProductString(char* text) {
    vstCopyText(text, edition::kEffectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 FerroxTapedeck::getVendorVersion() { return ferrox::kVendorVersion; }

VstPlugCategory FerroxTapedeck::getPlugCategory() { return kPlugCategEffect; }
