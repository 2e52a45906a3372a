// The editor bases between the toolkit and the effect: a control's edit reaches the host with its tag,
// idle work during a drag is passed on at most every 50 ms, host idle and keys reach the frame. The
// format-free ToolkitEditor talks to a small FormatLink over the effect; the VST 2.4 AEffGUIEditor
// owns it and answers the host's editor requests.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/format_link.h"
#include "editor/toolkit_editor.h"
#include "platform/gui/vstgui.h"
#include "platform/os/tick_count.h"
#include "platform/vst/audioeffectx.h"
#include "shell/aeffguieditor.h"

using namespace VSTGUI;

namespace {

// One list for both the host callback and the editor's valueChanged, so their relative order can
// be checked. It is global because the callback is a plain function, and the fixture clears it
// before each test.
std::vector<std::string> hostCalls;
std::atomic<std::uint32_t> fakeNow{1000};
std::uint32_t fakeTicks() { return fakeNow.load(); }

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
    // Apart from this query every opcode is answered with 0, and those not listed here,
    // audioMasterAutomate among them, leave no entry in hostCalls.
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterBeginEdit) hostCalls.push_back("begin " + std::to_string(index));
    if (opcode == audioMasterEndEdit) hostCalls.push_back("end " + std::to_string(index));
    if (opcode == audioMasterIdle) hostCalls.push_back("idle");
    return 0;
}

class TestEffect : public AudioEffectX {
  public:
    // No programs and four parameters, so the switch's tag 2 is a valid parameter index.
    TestEffect() : AudioEffectX(recordingHost, 0, 4) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// The effect's parameters by index, as a format adapter hands them to the core.
class EffectLink final : public ferrox::FormatLink {
  public:
    explicit EffectLink(AudioEffectX& owner) : effect(owner) {}
    float parameterValue(ferrox::ParameterId id) const override { return effect.getParameter(index(id)); }
    void beginEdit(ferrox::ParameterId id) override { effect.beginEdit(index(id)); }
    // setParameterAutomated stores the value and also reports it to the host, while setTypedValue
    // below uses setParameter, which only stores it.
    void performEdit(ferrox::ParameterId id, float value) override {
        effect.setParameterAutomated(index(id), value);
    }
    void endEdit(ferrox::ParameterId id) override { effect.endEdit(index(id)); }
    void setTypedValue(ferrox::ParameterId id, float value) override {
        effect.setParameter(index(id), value);
    }
    // The last step but one of the idle path: doIdleStuff calls this, masterIdle sends
    // audioMasterIdle, and recordingHost logs "idle".
    void hostIdle() override { effect.masterIdle(); }

  private:
    static VstInt32 index(ferrox::ParameterId id) { return static_cast<VstInt32>(id); }
    AudioEffectX& effect;
};

// A minimal editor: a frame with one switch (the "EQ Curve" parameter's), made at open and destroyed
// at close.
class TestEditor : public ferrox::ToolkitEditor, public CControlListener {
  public:
    // The size is set here and not in open, because the host may ask for the rectangle while the
    // editor is still closed.
    explicit TestEditor(ferrox::FormatLink& link) : ToolkitEditor(link, ferrox::kEditionWithEditor) {
        panelWidth = 60;
        panelHeight = 30;
    }
    bool open(void* parent) override {
        ToolkitEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 60, 30), nullptr, this);
        auto* strip = new CBitmap(40, 60);
        // Tag 2, two images of height 30 and two positions, which matches the 40 x 60 strip. The
        // listener is this editor, so a change ends up in valueChanged.
        sw = new CHorizontalSwitch(CRect(0, 0, 40, 30), this, 2, 2, 30, 2, strip);
        // The switch keeps its own reference to the strip. The switch in turn belongs to the frame
        // once added, and sw is only a borrowed pointer.
        strip->forget();
        frame->addView(sw);
        return true;
    }
    void close() override {
        // The fixture closes the editor even in tests that never opened it, so a null frame is
        // normal here. Releasing the frame frees the switch, hence sw is cleared too.
        if (frame != nullptr) frame->forget();
        frame = nullptr;
        sw = nullptr;
        ToolkitEditor::close();
    }
    void valueChanged(CDrawContext*, CControl* control) override {
        hostCalls.push_back("changed " + std::to_string(control->getTag()));
    }
    CHorizontalSwitch* sw = nullptr;
};

class GuiEditorTest : public ::testing::Test {
  protected:
    GuiEditorTest() {
        hostCalls.clear();
        // Installed before the effect and editors exist, so a tick count read while they are built
        // already comes from the fake clock.
        ferrox::os::setTickCountSourceForTesting(fakeTicks);
        effect = new TestEffect();
        link = std::make_unique<EffectLink>(*effect);
        auto shown = std::make_unique<TestEditor>(*link);
        // The raw pointer has to be taken first, since shown is empty after the move into the VST
        // editor.
        editor = shown.get();
        vstEditor = new AEffGUIEditor(effect, std::move(shown));
    }
    ~GuiEditorTest() override {
        // Closing comes first so that the frame is torn down while the effect and the link are
        // still there to be called.
        vstEditor->close();
        delete effect;  // deletes its editor
        ferrox::os::setTickCountSourceForTesting(nullptr);
    }
    TestEffect* effect;
    // The toolkit editor refers to this link. As a member it is destroyed after the destructor
    // body has deleted the effect and its editors, so it outlives them.
    std::unique_ptr<EffectLink> link;
    TestEditor* editor;
    AEffGUIEditor* vstEditor;
};

TEST_F(GuiEditorTest, RegistersWithTheEffectAndReportsItsRect) {
    // Nothing here calls setEditor: constructing the AEffGUIEditor with the effect is enough to
    // register it and raise the flag.
    EXPECT_EQ(effect->getEditor(), vstEditor);
    EXPECT_EQ(&vstEditor->editor(), editor);
    EXPECT_NE(effect->getAeffect()->flags & effFlagsHasEditor, 0);
    ERect* r = nullptr;
    ASSERT_TRUE(vstEditor->getRect(&r));
    EXPECT_EQ(r->right, 60);
    EXPECT_EQ(r->bottom, 30);
    EXPECT_FALSE(vstEditor->getRect(nullptr));
}

TEST_F(GuiEditorTest, ControlEditsReachTheHostWithTheirTag) {
    ASSERT_TRUE(vstEditor->open(nullptr));
    vstEditor->idle();
    // The switch is 40 wide with two positions, so each takes 20 and x = 30 falls in the second,
    // which gives the value 1.
    CPoint p(30, 5);
    editor->getFrame()->onMouseDown(p, kLButton);
    editor->getFrame()->onMouseUp(p, 0);
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"begin 2", "changed 2", "end 2"}));
    EXPECT_FLOAT_EQ(editor->sw->getValue(), 1.f);
}

TEST_F(GuiEditorTest, IdleWorkDuringADragIsPassedOnAtMostEvery50Ms) {
    struct Step {
        std::uint32_t now;
        bool passed;
    };
    // 1050 is 50 ms after 1000 and passes. 1080 is refused and must not restart the interval, or
    // 1100 would count as only 20 ms. 0xfffffff0 is 16 before the wrap, so 20 is 36 ms later and
    // 40 is 56 ms later.
    const Step steps[] = {{1000, false},       {1049, false}, {1050, true}, {1080, false}, {1100, true},
                          {0xfffffff0u, true}, {20, false},   {40, true}};  // across the wrap: 36, then 56 ms
    for (const Step& s : steps) {
        fakeNow = s.now;
        hostCalls.clear();
        editor->doIdleStuff();
        EXPECT_EQ(hostCalls.size(), s.passed ? 1u : 0u) << s.now;
    }
}

TEST_F(GuiEditorTest, HostIdleRedrawsAndKeysGoToTheFrame) {
    VstKeyCode key{0, VKEY_UP, 0};
    EXPECT_FALSE(vstEditor->onKeyDown(key)) << "closed";
    ASSERT_TRUE(vstEditor->open(nullptr));
    vstEditor->idle();
    EXPECT_FALSE(editor->sw->isDirty()) << "host idle drew the dirty views";
    editor->sw->setValue(1.f);
    vstEditor->idle();
    EXPECT_FALSE(editor->sw->isDirty());
    VstKeyCode up{0, VKEY_UP, 0};
    EXPECT_FALSE(vstEditor->onKeyDown(up)) << "no control has the focus";
    // Set through the VST editor and read back from the toolkit editor, which shows that the call
    // is passed on.
    EXPECT_TRUE(vstEditor->setKnobMode(kLinearMode));
    EXPECT_EQ(editor->getKnobMode(), kLinearMode);
}

// Takes every key and keeps the last one, as the toolkit handed it over.
class KeyRecorder : public CView {
  public:
    KeyRecorder() : CView(CRect(40, 0, 60, 30)) {}
    // Accepts whatever it is given, so a false answer from the VST editor means that the key never
    // got this far.
    long onKeyDown(const CKeyCode& key) override {
        last = key;
        return 1;
    }
    CKeyCode last;
};

TEST_F(GuiEditorTest, HostKeyRecordsReachTheFocusViewAsToolkitKeys) {
    ASSERT_TRUE(vstEditor->open(nullptr));
    auto* recorder = new KeyRecorder;
    editor->getFrame()->addView(recorder);
    editor->getFrame()->setFocusView(recorder);
    struct Case {
        VstKeyCode host;
        CKeyCode toolkit;
        bool used;
    };
    // Named keys stay virtual keys, except space, which becomes the character ' '. Modifiers are
    // translated one by one, as in command to kApple, and may be combined.
    const Case cases[] = {
        {{0, VKEY_UP, MODIFIER_SHIFT}, {0, VirtualKey::kUp, kShift}, true},
        {{0, VKEY_ENTER, 0}, {0, VirtualKey::kEnter, 0}, true},
        {{0, VKEY_PAGEDOWN, MODIFIER_CONTROL | MODIFIER_ALTERNATE},
         {0, VirtualKey::kPageDown, kControl | kAlt},
         true},
        {{'a', 0, MODIFIER_CONTROL}, {'a', VirtualKey::kNone, kControl}, true},
        {{0, VKEY_SPACE, 0}, {' ', VirtualKey::kNone, 0}, true},
        {{'6', 0, MODIFIER_COMMAND}, {'6', VirtualKey::kNone, kApple}, true},
        {{0, VKEY_PRINT, 0}, {}, false},  // no toolkit name: not offered to the view
        {{200, 0, 0}, {}, false},         // not printable ASCII
    };
    for (const Case& c : cases) {
        // No expected record contains -1, so a key that was not delivered cannot pass on values
        // left from the previous case.
        recorder->last = CKeyCode{-1, VirtualKey::kNone, -1};
        // onKeyDown takes a modifiable reference and the table is const, so it gets a copy.
        VstKeyCode host = c.host;
        EXPECT_EQ(vstEditor->onKeyDown(host), c.used) << c.host.character << "/" << int(c.host.virt);
        if (!c.used) continue;
        EXPECT_EQ(recorder->last.character, c.toolkit.character) << int(c.host.virt);
        EXPECT_EQ(recorder->last.virt, c.toolkit.virt) << int(c.host.virt);
        EXPECT_EQ(recorder->last.modifiers, c.toolkit.modifiers) << int(c.host.virt);
    }
}

}  // namespace
