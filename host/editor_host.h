// Hosting a plug-in's editor in a window of our own, shared by `editor` and `play`.
#pragma once

#include "host/plugin.h"

namespace ferrox {

// The editor's size, which the plug-in reports before its window opens; throws HostError when the
// plug-in has no editor or gives no usable size.
void editorSize(Plugin& plugin, int& width, int& height);

// Opens the editor in the window for the run, and closes it on every way out.
class OpenEditor {
  public:
    OpenEditor(Plugin& plugin, void* parent);
    ~OpenEditor() { plugin_.dispatch(effEditClose); }
    OpenEditor(const OpenEditor&) = delete;
    OpenEditor& operator=(const OpenEditor&) = delete;

  private:
    Plugin& plugin_;
};

}  // namespace ferrox
