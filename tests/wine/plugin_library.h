// Opens a VST 2.4 library the way a host does (LoadLibrary on Windows, dlopen elsewhere) and hands out
// its entry points by name.
#pragma once

#include <string>

#include "platform/vst/aeffect.h"

namespace ferrox::probe {

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

class PluginLibrary {
  public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // The exported function of that name, or null when the library lacks it.
    PluginEntry entry(const char* name) const;

  private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace ferrox::probe
