/*
 * Passes the format's stored values to the processor by two paths. Gain, hiss and meter-path
 * values are gathered afresh for each block, while equaliser and head-bump values are read only
 * when a redesign asks for them through StoreReader. The sample rate is the one setting kept here,
 * so a parameter must be in the store before the machine hears of its change. An attached editor
 * supplies the feed handed to the blocks and receives meter settings and the rate; without one,
 * those steps are skipped.
 */
#include "core/tape_machine.h"

#include "dsp/hiss_seed.h"
#include "platform/os/tick_count.h"

namespace ferrox {

TapeMachine::TapeMachine(const Edition& edition, const FormatLink& values)
    : TapeMachine(edition, values, nextInstanceHissSeed(os::tickCountMs())) {}

// Edition and value source are held by reference, so both must outlive the machine.
TapeMachine::TapeMachine(const Edition& edition, const FormatLink& values, std::uint32_t hissSeed)
    : edition_(edition), values_(values), processor_(hissSeed) {}

BlockSettings TapeMachine::blockSettings() const {
    BlockSettings settings;
    settings.input = value(ParameterId::input);
    settings.output = value(ParameterId::output);
    settings.hissDb = value(ParameterId::hissLevel);
    settings.hissOn = value(ParameterId::hissOn);
    // An edition without this parameter never asks the store for it; the field keeps the default
    // of BlockSettings.
    if (carries(edition_, ParameterId::vuPath)) settings.vuPath = value(ParameterId::vuPath);
    return settings;
}

void TapeMachine::attachEditor(EditorLink* editor) {
    editor_ = editor;
    meterFeed_ = editor != nullptr ? &editor->meterFeed() : nullptr;
}

void TapeMachine::setMonoMetering(bool mono) {
    // Relaxed order is enough because no other data is published with the flag. With no editor
    // attached the call is dropped, not remembered for a later attachment.
    if (meterFeed_ != nullptr) meterFeed_->monoMetering.store(mono, std::memory_order_relaxed);
}

void TapeMachine::processReplacing(float** inputs, float** outputs, std::int32_t frames) {
    // The settings are gathered before the block runs, so a value stored meanwhile counts from the
    // next block.
    processor_.processReplacing(inputs, outputs, frames, blockSettings(), meterFeed_);
}

void TapeMachine::processDoubleReplacing(double** inputs, double** outputs, std::int32_t frames) {
    processor_.processDoubleReplacing(inputs, outputs, frames, blockSettings(), meterFeed_);
}

EqualiserSettings TapeMachine::StoreReader::equaliser() const {
    EqualiserSettings settings;
    settings.curve = machine.value(ParameterId::eqCurve);
    settings.recLo = machine.value(ParameterId::eqRecLo);
    settings.recHi = machine.value(ParameterId::eqRecHi);
    settings.repLo = machine.value(ParameterId::eqRepLo);
    settings.repHi = machine.value(ParameterId::eqRepHi);
    settings.anarchy = machine.value(ParameterId::anarchy);
    return settings;
}

HeadBumpSettings TapeMachine::StoreReader::headBump() const {
    HeadBumpSettings settings;
    settings.frequency = machine.value(ParameterId::hbFreq);
    settings.strength = machine.value(ParameterId::hbStrength);
    settings.attenuation = machine.value(ParameterId::hbAttenuation);
    settings.on = machine.value(ParameterId::hbOn);
    return settings;
}

// The reader is a temporary that ends with this statement, so it is valid only during the call.
void TapeMachine::updateEqualiser() { processor_.updateEqualiser(StoreReader(*this)); }

void TapeMachine::updateHeadBump() { processor_.updateHeadBump(StoreReader(*this)); }

void TapeMachine::beginWholeStateRestore() { processor_.beginWholeStateRestore(); }

// Each group gets a set of the restored state, published before the end, so the first block that
// sees the end applies the whole state and leaves no restore waiting for a later single change.
void TapeMachine::endWholeStateRestore() {
    updateHeadBump();
    updateEqualiser();
    processor_.endWholeStateRestore();
}

void TapeMachine::wholeStateRestored() {
    // Nothing needs telling in between, as the end reads every filter value from the store itself.
    beginWholeStateRestore();
    endWholeStateRestore();
}

void TapeMachine::sampleRateChanged(float sampleRate) {
    // Stored first because both redesigns read the rate back through StoreReader: on a change from
    // 44100 to 96000, designing earlier would still use 44100.
    sampleRate_.store(sampleRate, std::memory_order_relaxed);
    updateHeadBump();
    updateEqualiser();
    // The processor's usable rate: an unusable one leaves the meter at the last usable rate.
    if (editor_ != nullptr) editor_->setVuSampleRate(processor_.usableSampleRate());
}

// Only the meter case uses the passed value; a filter group is redesigned from all its stored
// values.
void TapeMachine::parameterChanged(ParameterId id, float value) {
    switch (parameterRow(id).group) {
        case ParameterGroup::equaliser:
            updateEqualiser();
            break;
        case ParameterGroup::headBump:
            updateHeadBump();
            break;
        case ParameterGroup::meter:
            // The blocks read the path themselves; the editor takes what its meter shows.
            if (editor_ != nullptr) editor_->meterParameterChanged(id, value);
            break;
        case ParameterGroup::gain:
        case ParameterGroup::hiss:
            break;  // read by the blocks
    }
}

}  // namespace ferrox
