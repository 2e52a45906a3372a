// The effect bases as a host drives them: the record, the trampolines, the dispatcher's routes and base
// answers, null pointers, the editor requests and the host callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/aeffeditor.h"
#include "platform/vst/audioeffectx.h"
#include "tests/vst/requests.h"

namespace {

// Drives a probe effect through the function pointers of its record and checks two logs: the
// strings ProbeEffect appends when its logging overrides run, and the HostCall entries
// recordingHost appends when an effect calls back. The fixture empties hostCalls, then makes a new
// ProbeEffect, and its dispatch() sends requests through the record. TearDown ends with effClose,
// which deletes the effect, so a test that closes the fixture's effect must put a live one in its
// place.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};
// Global because the callback is a plain function. Calls are not told apart by effect, since
// recordingHost ignores the record it is given.
std::vector<HostCall> hostCalls;

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*,
                                    float opt) {
    hostCalls.push_back({opcode, index, value, opt});
    // The version request gets an answer that differs from the 0 an effect without a host reports,
    // so the two cases can be told apart.
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Records which virtual operation the bases called, with what.
class ProbeEffect : public AudioEffectX {
  public:
    // No programs and three parameters, which the record must show. The flag is optional; the
    // fixture's effect goes without one.
    explicit ProbeEffect(bool* destroyed = nullptr)
        : AudioEffectX(recordingHost, 0, 3), destroyed_(destroyed) {}
    // Reports deletion through a flag outside the object, so a test can check it without touching
    // freed memory. The flag must outlive the effect.
    ~ProbeEffect() override {
        if (destroyed_ != nullptr) {
            *destroyed_ = true;
        }
    }

    // Touches only the first sample of the first channel. The factor is 2 here and 3 in the double
    // version, so an input of 0.5 gives 1.0 or 1.5 and shows which path ran.
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override {
        log.push_back("process " + std::to_string(frames));
        outputs[0][0] = inputs[0][0] * 2.0f;
    }
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) override {
        log.push_back("processDouble " + std::to_string(frames));
        outputs[0][0] = inputs[0][0] * 3.0;
    }
    // Logs the value without storing it. std::to_string writes six decimals, so 0.5 is logged as
    // 0.500000.
    void setParameter(VstInt32 index, float value) override {
        log.push_back("setParameter " + std::to_string(index) + " " + std::to_string(value));
    }
    // Depends on the index alone: index 2 gives 0.5 whatever was set before. It leaves no log
    // entry.
    float getParameter(VstInt32 index) override { return 0.25f * static_cast<float>(index); }
    void open() override { log.push_back("open"); }
    void suspend() override { log.push_back("suspend"); }
    void resume() override {
        log.push_back("resume");
        // The base asks canDo about receiving MIDI and, on an answer of 1, calls the host. Without
        // this call both the canDo entry and the audioMasterWantMidi request would be lost.
        AudioEffectX::resume();
    }
    VstInt32 canDo(char* text) override {
        log.push_back(std::string("canDo ") + text);
        return canDoAnswer;
    }
    // Hands out the effect's own array, not a copy, so the pointer is valid only while the effect
    // lives. The returned 4 must match the array's size.
    VstInt32 getChunk(void** data, bool isPreset) override {
        log.push_back(std::string("getChunk ") + (isPreset ? "program" : "bank"));
        *data = chunk;
        return 4;
    }
    // The bytes are not read; only the size and the program or bank choice reach the log.
    VstInt32 setChunk(void*, VstInt32 size, bool isPreset) override {
        log.push_back("setChunk " + std::to_string(size) + (isPreset ? " program" : " bank"));
        return 0;
    }
    // Writes five bytes with the terminator, so the caller's buffer needs at least that many.
    void getParameterName(VstInt32 index, char* text) override {
        log.push_back("name " + std::to_string(index));
        std::strcpy(text, "Name");
    }

    std::vector<std::string> log;
    // The default 0 keeps resume from calling the host.
    VstInt32 canDoAnswer = 0;
    char chunk[4] = {1, 2, 3, 4};

  private:
    bool* destroyed_;
};

// Keeps what it was sent and returns true from its bool operations, so a dispatcher answer of 1
// shows the request reached the editor, against the 0 given without one.
class ProbeEditor : public AEffEditor {
  public:
    ProbeEditor(AudioEffect* owner, bool* destroyed) : AEffEditor(owner), destroyed_(destroyed) {}
    // Unlike in ProbeEffect, the flag is required: it is written without a null check.
    ~ProbeEditor() override { *destroyed_ = true; }
    bool getRect(ERect** rect) override {
        *rect = &area;
        return true;
    }
    bool open(void* parent) override {
        openedWith = parent;
        return true;
    }
    void close() override { ++closes; }
    void idle() override { ++idles; }
    bool onKeyDown(VstKeyCode& key) override {
        lastKey = key;
        return true;
    }
    bool setKnobMode(VstInt32 mode) override {
        knobMode = mode;
        return true;
    }

    ERect area{0, 0, 440, 520};
    void* openedWith = nullptr;
    int closes = 0;
    int idles = 0;
    VstKeyCode lastKey{};
    VstInt32 knobMode = -1;

  private:
    bool* destroyed_;
};

class AudioEffectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared before the effect is built, so a host call made by the constructor stays in the
        // list for RecordCarriesTheBaseDefaults to find.
        hostCalls.clear();
        effect = new ProbeEffect;
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) {
        // Looked up on every call, so requests still go to the right record after a test has
        // replaced the effect.
        AEffect* record = effect->getAeffect();
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }
    ProbeEffect* effect = nullptr;
    void TearDown() override { dispatch(effClose); }
};

TEST_F(AudioEffectTest, RecordCarriesTheBaseDefaults) {
    const AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->object, effect);
    EXPECT_EQ(record->numPrograms, 0);
    EXPECT_EQ(record->numParams, 3);
    EXPECT_EQ(record->numInputs, 1);
    EXPECT_EQ(record->numOutputs, 2);
    // An exact comparison: an extra flag, such as effFlagsHasEditor before an editor is set, fails
    // here.
    EXPECT_EQ(record->flags, effFlagsCanReplacing);
    EXPECT_EQ(record->uniqueID, vstFourCC('N', 'o', 'E', 'f'));
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->ioRatio, 1.0f);
    EXPECT_EQ(record->initialDelay, 0);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_NE(record->processAccumulating, nullptr);
    EXPECT_NE(record->processReplacing, nullptr);
    EXPECT_NE(record->processDoubleReplacing, nullptr);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getBlockSize(), 1024);
    EXPECT_TRUE(hostCalls.empty()) << "the base calls the host during construction";
}

TEST_F(AudioEffectTest, RecordFunctionPointersReachTheEffect) {
    AEffect* record = effect->getAeffect();
    float in = 0.5f, out = 0.0f;
    float* ins[] = {&in, &in};
    float* outs[] = {&out, &out};
    record->processReplacing(record, ins, outs, 1);
    EXPECT_EQ(out, 1.0f);
    double dIn = 0.5, dOut = 0.0;
    double* dIns[] = {&dIn, &dIn};
    double* dOuts[] = {&dOut, &dOut};
    record->processDoubleReplacing(record, dIns, dOuts, 1);
    EXPECT_EQ(dOut, 1.5);
    record->setParameter(record, 2, 0.5f);
    EXPECT_EQ(record->getParameter(record, 2), 0.5f);
    record->processAccumulating(record, ins, outs, 1);  // gone since 2.4: leaves the output alone
    // The 1.0 is left over from processReplacing. The single "process 1" expected below also shows
    // that the accumulating entry is not forwarded to it.
    EXPECT_EQ(out, 1.0f);
    const std::vector<std::string> expected = {"process 1", "processDouble 1", "setParameter 2 0.500000"};
    EXPECT_EQ(effect->log, expected);
}

TEST_F(AudioEffectTest, DispatcherRoutesTheBaseRequests) {
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(effect->getSampleRate(), 96000.0f);
    dispatch(effSetBlockSize, 0, 512);
    EXPECT_EQ(effect->getBlockSize(), 512);
    // Value 1 resumes and 0 suspends. The canDo entry between the two in the expected log comes
    // from the base's resume.
    dispatch(effMainsChanged, 0, 1);
    dispatch(effMainsChanged, 0, 0);
    char name[9] = {};
    dispatch(effGetParamName, 1, 0, name);
    EXPECT_STREQ(name, "Name");
    void* data = nullptr;
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 4);
    EXPECT_EQ(data, effect->chunk);
    // The index picks the kind of chunk: 0 is the bank, 1 the program. The same holds for
    // effSetChunk below.
    dispatch(effGetChunk, 1, 0, &data);
    char bytes[8] = {};
    dispatch(effSetChunk, 1, 8, bytes);
    dispatch(effSetChunk, 0, 8, bytes);
    // The sample rate and block size requests leave no entry, as the probe does not override them;
    // the getters above check those.
    const std::vector<std::string> expected = {
        "open",          "resume",           "canDo receiveVstMidiEvent", "suspend",        "name 1",
        "getChunk bank", "getChunk program", "setChunk 8 program",        "setChunk 8 bank"};
    EXPECT_EQ(effect->log, expected);
}

TEST_F(AudioEffectTest, BaseAnswersOfRequestsTheEffectDoesNotOverride) {
    VstParameterProperties properties{};
    VstPinProperties pin{};
    char text[65] = {};
    // The last column is the expected answer. Most are 0; the total sample count is handed back as
    // it came, and the current MIDI program is -1 for none.
    const vsttest::Request cases[] = {
        {"program", effGetProgram, 0, 0, nullptr, 0},
        {"VST version", effGetVstVersion, 0, 0, nullptr, 2400},
        {"tail size", effGetTailSize, 0, 0, nullptr, 0},
        {"automatable", effCanBeAutomated, 5, 0, nullptr, 1},
        {"parameter properties", effGetParameterProperties, 0, 0, &properties, 0},
        {"input properties", effGetInputProperties, 0, 0, &pin, 0},
        {"bypass", effSetBypass, 0, 1, nullptr, 0},
        {"process precision", effSetProcessPrecision, 0, kVstProcessPrecision64, nullptr, 0},
        {"category", effGetPlugCategory, 0, 0, nullptr, kPlugCategUnknown},
        {"vendor version", effGetVendorVersion, 0, 0, nullptr, 0},
        {"effect name", effGetEffectName, 0, 0, text, 0},
        {"vendor", effGetVendorString, 0, 0, text, 0},
        {"product", effGetProductString, 0, 0, text, 0},
        {"program name indexed", effGetProgramNameIndexed, 0, 0, text, 0},
        {"string to parameter", effString2Parameter, 0, 0, text, 0},
        {"vendor specific", effVendorSpecific, 1, 2, nullptr, 0},
        {"total samples", effSetTotalSampleToProcess, 0, 12345, nullptr, 12345},
        {"current MIDI program", effGetCurrentMidiProgram, 0, 0, text, -1},
        {"start process", effStartProcess, 0, 0, nullptr, 0},
        {"begin set program", effBeginSetProgram, 0, 0, nullptr, 0},
        {"deprecated identify", effIdentify, 0, 0, nullptr, 0},
        {"unknown opcode", 999, 0, 0, nullptr, 0},
    };
    for (const vsttest::Request& c : cases) {
        EXPECT_EQ(dispatch(c.opcode, c.index, c.value, c.ptr), c.expected) << c.name;
    }
    // The input slot's address travels in the value and the output slot's in the pointer. Both
    // start non-null, so finding null afterwards proves the base wrote them.
    VstSpeakerArrangement arrangement{};
    VstSpeakerArrangement* input = &arrangement;
    VstSpeakerArrangement* output = &arrangement;
    EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
}

TEST_F(AudioEffectTest, ProgramNumbersBeyondTheProgramCountAreIgnored) {
    // The effect has no programs, so even 0 lies beyond the count; -1 covers the negative side.
    for (VstIntPtr program : {VstIntPtr{0}, VstIntPtr{1}, VstIntPtr{7}, VstIntPtr{-1}}) {
        dispatch(effSetProgram, 0, program);
        EXPECT_EQ(dispatch(effGetProgram), 0) << program;
    }
}

TEST_F(AudioEffectTest, RequestsWithANullPointerAnswerZeroAndCallNothing) {
    for (VstInt32 opcode : vsttest::kPointerOpcodes) {
        // The value 4 is non-zero, so an answer of 0 cannot be put down to an empty size.
        EXPECT_EQ(dispatch(opcode, 0, 4, nullptr), 0) << "opcode " << opcode;
    }
    // front() on an empty log is not reached: gtest evaluates the streamed message only when the
    // check fails.
    EXPECT_TRUE(effect->log.empty()) << effect->log.front();
    EXPECT_TRUE(hostCalls.empty());
}

TEST_F(AudioEffectTest, EditorRequestsWithoutAnEditorAnswerZero) {
    ERect* rect = nullptr;
    // Only its address is used, as a non-null parent, so the 0 comes from the missing editor and
    // not from a null pointer.
    int parent = 0;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parent), 0);
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(dispatch(effEditClose), 0);
    EXPECT_EQ(dispatch(effEditKeyDown, 'a'), 0);
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 0);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
}

TEST_F(AudioEffectTest, EditorRequestsReachTheEditorAndTheEffectDeletesIt) {
    bool editorDestroyed = false;
    auto* editor = new ProbeEditor(effect, &editorDestroyed);
    effect->setEditor(editor);
    EXPECT_NE(effect->getAeffect()->flags & effFlagsHasEditor, 0);

    // The probe would return true for both requests, so the 0 answers show that the dispatcher
    // stops a null pointer before the editor.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, nullptr), 0);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(editor->openedWith, nullptr);

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_EQ(rect, &editor->area);
    int parent = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_EQ(editor->openedWith, &parent);
    dispatch(effEditIdle);
    dispatch(effEditIdle);
    EXPECT_EQ(editor->idles, 2);
    // The key arrives in pieces: the character in the index, the virtual key in the value and the
    // modifier in the float.
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', 11, nullptr, 8.0f), 1);
    EXPECT_EQ(editor->lastKey.character, 'q');
    EXPECT_EQ(editor->lastKey.virt, 11);
    EXPECT_EQ(editor->lastKey.modifier, 8);
    // A key or modifier that does not fit a byte, or a NaN modifier, arrives as none.
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', 300, nullptr, 1000.0f), 1);
    // Cut down to a byte, 300 would become 44 and 1000 would become 232; the zeros show that such
    // values are dropped, not wrapped.
    EXPECT_EQ(editor->lastKey.virt, 0);
    EXPECT_EQ(editor->lastKey.modifier, 0);
    // As a byte, -1 would wrap to 255. Converting a NaN to an integer is undefined in C++, so it
    // has to be caught before the conversion.
    dispatch(effEditKeyDown, 'q', -1, nullptr, std::nanf(""));
    EXPECT_EQ(editor->lastKey.virt, 0);
    EXPECT_EQ(editor->lastKey.modifier, 0);
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(editor->knobMode, 2);
    dispatch(effEditClose);
    EXPECT_EQ(editor->closes, 1);

    // Deletes the effect and its editor, so both pointers dangle from here; only the local flag
    // may be read.
    dispatch(effClose);
    EXPECT_TRUE(editorDestroyed);
    effect = new ProbeEffect;  // for TearDown
}

TEST_F(AudioEffectTest, SetEditorWithNullClearsTheFlag) {
    bool editorDestroyed = false;
    auto* editor = new ProbeEditor(effect, &editorDestroyed);
    effect->setEditor(editor);
    effect->setEditor(nullptr);
    EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, 0);
    // Detaching does not delete the editor, so ownership is back with the test. Only an editor
    // still attached at effClose is deleted by the effect.
    delete editor;
}

TEST_F(AudioEffectTest, CloseDeletesTheEffect) {
    bool destroyed = false;
    // A second effect, because TearDown still has to close the fixture's own.
    ProbeEffect* other = new ProbeEffect(&destroyed);
    AEffect* record = other->getAeffect();
    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(destroyed);
}

TEST_F(AudioEffectTest, HostCallbacksCarryTheIndexAndValue) {
    // Sets the effect's own parameter as well as telling the host, hence one entry in each log.
    effect->setParameterAutomated(2, 0.75f);
    effect->beginEdit(5);
    effect->endEdit(5);
    effect->masterIdle();
    EXPECT_EQ(effect->getMasterVersion(), 2400);
    // Stops the test on a wrong count, since the checks below index into the list. The fifth call
    // is the version query just above.
    ASSERT_EQ(hostCalls.size(), 5u);
    EXPECT_EQ(effect->log, std::vector<std::string>{"setParameter 2 0.750000"});
    EXPECT_EQ(hostCalls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(hostCalls[0].index, 2);
    EXPECT_EQ(hostCalls[0].opt, 0.75f);
    EXPECT_EQ(hostCalls[1].opcode, audioMasterBeginEdit);
    EXPECT_EQ(hostCalls[1].index, 5);
    EXPECT_EQ(hostCalls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(hostCalls[2].index, 5);
    EXPECT_EQ(hostCalls[3].opcode, audioMasterIdle);
    EXPECT_EQ(hostCalls[4].opcode, audioMasterVersion);
}

TEST_F(AudioEffectTest, ResumeAsksForMidiOnlyWhenTheEffectTakesIt) {
    for (VstInt32 answer : {-1, 0, 1}) {
        // Emptied for each answer, so that a request from one round is not counted in the next.
        hostCalls.clear();
        effect->canDoAnswer = answer;
        dispatch(effMainsChanged, 0, 1);
        // The emptiness check comes first because answers -1 and 0 leave no call to look at.
        const bool asked = !hostCalls.empty() && hostCalls[0].opcode == audioMasterWantMidi;
        EXPECT_EQ(asked, answer == 1) << "canDo answer " << answer;
        EXPECT_EQ(hostCalls.size(), answer == 1 ? 1u : 0u);
    }
}

TEST(AudioEffectWithoutHost, HostCallbacksAreSkipped) {
    // Lives on the stack, so it must not be sent effClose, which would delete it.
    class Silent : public AudioEffectX {
      public:
        Silent() : AudioEffectX(nullptr, 0, 1) {}
        void processReplacing(float**, float**, VstInt32) override {}
    } effect;
    effect.setParameterAutomated(0, 0.5f);
    EXPECT_EQ(effect.getMasterVersion(), 0);
    EXPECT_FALSE(effect.beginEdit(0));
}

}  // namespace
