// The editor base: what an effect's editor answers to the host's editor requests. The effect owns its
// editor (AudioEffect::setEditor) and deletes it with itself.
#pragma once

#include "platform/vst/aeffect.h"
#include "platform/vst/vstkeycode.h"

class AudioEffect;

class AEffEditor {
  public:
    explicit AEffEditor(AudioEffect* owner = nullptr) : effect(owner) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }

    // The window's extent; an editor without a window answers false and gives no rectangle.
    virtual bool getRect(ERect** rect) {
        if (rect != nullptr) {
            *rect = nullptr;
        }
        return false;
    }
    // `parent` is the host's native window; the editor lives inside it until close().
    virtual bool open(void* parent) {
        systemWindow = parent;
        return parent != nullptr;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}

    virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }

    // A parameter of the effect was stored; the editor shows the new value if it is open.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}

  protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};
