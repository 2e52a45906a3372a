// A VST 2.4 plug-in library opened by path as a host opens it (dlopen, LoadLibrary), and its exported
// entries. The one loader of ferrox-host and of the tests that load the built libraries (the ABI,
// stress and wine suites); one implementation per platform, nothing else in them.
#pragma once

#include <string>

#include "platform/vst/aeffect.h"

namespace ferrox {

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

class PluginLibrary {
  public:
    PluginLibrary() = default;
    // Opens the library at `path`; isOpen() and error() tell how that went.
    explicit PluginLibrary(const std::string& path) { open(path); }
    ~PluginLibrary() { close(); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Opens the library at `path` (a name without a folder is the file in the current folder, never
    // one found on the library search path); on failure returns false, with the system's reason in
    // error().
    bool open(const std::string& path);
    bool isOpen() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // The exported function of that name, or null.
    PluginEntry entry(const char* name) const;
    // The entry a host calls: VSTPluginMain, else the older name main, else null.
    PluginEntry entry() const {
        const PluginEntry modern = entry("VSTPluginMain");
        return modern != nullptr ? modern : entry("main");
    }

    // Unloads the library; false if the system reports a failure (also when none was open).
    bool close();

  private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace ferrox
