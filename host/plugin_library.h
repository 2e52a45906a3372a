// A plug-in library opened by path, and the entry a VST 2.4 host calls: VSTPluginMain, or the older
// name main. One implementation per platform (dlopen, LoadLibrary), nothing else in them.
#pragma once

#include <string>

#include "platform/vst/aeffect.h"

namespace ferrox {

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

class PluginLibrary {
  public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Opens the library at `path`; on failure returns false with the system's reason in `error`.
    bool open(const std::string& path, std::string& error);
    // VSTPluginMain, else main, else null.
    PluginEntry entry() const;
    void close();

  private:
    void* handle_ = nullptr;
};

}  // namespace ferrox
