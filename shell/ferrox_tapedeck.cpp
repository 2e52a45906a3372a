#include "shell/ferrox_tapedeck.h"

#include "platform/vst/aeffeditor.h"
#include "platform/vst/vst_text.h"

namespace {
// Both editions share it, so a host may hand the chunk of one to the other.
constexpr VstInt32 kUniqueId = vstFourCC('K', 'T', '2', '7');
}  // namespace

using ferrox::ParameterId;

FerroxTapedeck::FerroxTapedeck(audioMasterCallback master, const ferrox::VstEdition& thisEdition)
    : FerroxFX(master, static_cast<std::uint16_t>(ferrox::parameterCount(thisEdition.traits))),
      edition(thisEdition),
      ids(ferrox::parameterIds(thisEdition.traits)),
      machine_(thisEdition.traits, link) {
    for (const ferrox::ParameterRow& row : ferrox::kParameterTable) {
        indices[static_cast<std::size_t>(row.id)] = ferrox::parameterIndex(edition.traits, row.id);
    }
    for (VstInt32 i = 0; i < paramCount; ++i) {
        const ferrox::ParameterRow& row = ferrox::parameterRow(ids[static_cast<std::size_t>(i)]);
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
    if (edition.attachEditor != nullptr) edition.attachEditor(*this);
}

FerroxTapedeck::~FerroxTapedeck() {
    // An editor left open is closed while the whole effect exists: it ends its open edits through the
    // effect's link, which the base's deletion of the editor would find gone.
    if (AEffEditor* shown = getEditor(); shown != nullptr && shown->isOpen()) shown->close();
}

void FerroxTapedeck::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    machine_.processReplacing(inputs, outputs, sampleFrames);
}

void FerroxTapedeck::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    machine_.processDoubleReplacing(inputs, outputs, sampleFrames);
}

bool FerroxTapedeck::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) {
    const bool accepted = FerroxFX::setSpeakerArrangement(input, output);
    // Passed on even after a refusal, since the base updates the flag for every non-null pair of
    // arrangements.
    machine_.setMonoMetering(isMonoMetering());
    return accepted;
}

VstInt32 FerroxTapedeck::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    // A chunk too short for one value restores nothing. The restore is open over the per-index
    // stores, so a block on another thread meanwhile never runs a half-restored design.
    const bool whole = data != nullptr && byteSize >= 4;
    if (whole) machine_.beginWholeStateRestore();
    const VstInt32 answer = FerroxFX::setChunk(data, byteSize, isPreset);
    if (whole) machine_.endWholeStateRestore();
    return answer;
}

void FerroxTapedeck::sampleRateChanged(float rate) { machine_.sampleRateChanged(rate); }

// The index comes from storeParameter, whose callers have already kept it inside the store, so ids
// is read without a further check.
void FerroxTapedeck::parameterChanged(VstInt32 index, float value) {
    machine_.parameterChanged(ids[static_cast<std::size_t>(index)], value);
}

bool FerroxTapedeck::getEffectName(char* name) {
    vstCopyText(name, edition.traits.effectName, kVstMaxEffectNameLen);
    return true;
}

bool FerroxTapedeck::getProductString(char* text) {
    vstCopyText(text, edition.traits.effectName, kVstMaxProductStrLen);
    return true;
}

VstInt32 FerroxTapedeck::getVendorVersion() { return ferrox::kVendorVersion; }

VstPlugCategory FerroxTapedeck::getPlugCategory() { return kPlugCategEffect; }

// A parameter this edition lacks reads as its table default, so a caller gets a usable value for
// it. The edit methods below ignore such a parameter instead.
float FerroxTapedeck::VstLink::parameterValue(ParameterId id) const {
    const VstInt32 index = effect.indexOf(id);
    return index >= 0 ? effect.parameterValue(index) : ferrox::parameterRow(id).defaultValue;
}

void FerroxTapedeck::VstLink::beginEdit(ParameterId id) {
    if (effect.indexOf(id) >= 0) effect.beginEdit(effect.indexOf(id));
}

// Belongs between beginEdit and endEdit for the same parameter.
void FerroxTapedeck::VstLink::performEdit(ParameterId id, float value) {
    if (effect.indexOf(id) >= 0) effect.setParameterAutomated(effect.indexOf(id), value);
}

void FerroxTapedeck::VstLink::endEdit(ParameterId id) {
    if (effect.indexOf(id) >= 0) effect.endEdit(effect.indexOf(id));
}

// Goes straight to setParameter without opening or closing an edit. The value is limited there, so
// a typed 1.4 is stored as 1.0 and the editor is told 1.0.
void FerroxTapedeck::VstLink::setTypedValue(ParameterId id, float value) {
    if (effect.indexOf(id) >= 0) effect.setParameter(effect.indexOf(id), value);
}

void FerroxTapedeck::VstLink::hostIdle() { effect.masterIdle(); }

void FerroxTapedeck::VstLink::editorResized(int width, int height) { effect.sizeWindow(width, height); }
