// A host that keeps the books a real one keeps (which edits are open, per parameter), checks what the
// plug-in tells it, and may act from inside its own callbacks as real hosts do: close the editor, open
// it again, set a parameter, or delete the effect, in the middle of a drag.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "editor/ferrox_tapedeck_gui.h"
#include "shell/ferrox_tapedeck.h"

namespace editortest {

class ActingHost {
  public:
    ActingHost();
    ~ActingHost();
    ActingHost(const ActingHost&) = delete;
    ActingHost& operator=(const ActingHost&) = delete;

    // Makes a new effect of the edition with editor (effOpen, 44.1 kHz, resumed); the previous one must
    // be gone (deleteEffect).
    void createEffect();
    // effEditClose, effClose (the effect deletes itself); the books must then show no open edit.
    void deleteEffect();
    // effEditClose; afterwards no edit may be open.
    void closeEditor();
    FerroxTapedeck* effect() const { return current; }
    ferrox::FerroxTapedeckGUI* editor() const { return current != nullptr ? gui : nullptr; }
    VSTGUI::CFrame* frame() const { return editor() != nullptr ? gui->getFrame() : nullptr; }

    // Called on the user-interface thread for each audioMasterAutomate, BeginEdit, EndEdit and Idle, after
    // the books are kept; it may close, reopen or delete (not nested: the calls that it causes only
    // count).
    std::function<void(VstInt32 opcode, VstInt32 index)> onCallback;

    // What went wrong so far ("end-edit 3 without a begin", "Input automated to 1.5", ...).
    std::vector<std::string> faults;
    int openEdits() const;
    long begins = 0;
    long ends = 0;
    long automations = 0;

    static VstIntPtr VSTCALLBACK callback(AEffect* record, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                          void* ptr, float opt);

  private:
    void checkNoEditOpen(const char* when);

    FerroxTapedeck* current = nullptr;
    ferrox::FerroxTapedeckGUI* gui = nullptr;
    std::thread::id userInterface;
    std::map<VstInt32, int> edits;  // open edits per parameter
    bool acting = false;
};

}  // namespace editortest
