/*
 * Loads a plug-in library and looks up entry points by name, with one implementation for Windows
 * and one for dlopen systems. A failed load leaves the handle null and the reason in error(), and
 * lookups then answer null. Destroying the object releases the library, so effects made through
 * its entries must be closed before.
 */
#include "tests/wine/plugin_library.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ferrox::probe {

namespace {
// Symbol lookups hand out an object or generic function pointer; the bytes are the entry's address.
template <typename From>
PluginEntry asEntry(From symbol) {
    static_assert(sizeof(From) == sizeof(PluginEntry), "pointer sizes differ");
    PluginEntry entry = nullptr;
    // Copying the bytes avoids a direct cast between object and function pointers, which C++ does
    // not guarantee; a missing symbol stays null.
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}
}  // namespace

#if defined(_WIN32)

PluginLibrary::PluginLibrary(const std::string& path) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error_ = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return;
    }
    handle_ = module;
}

PluginLibrary::~PluginLibrary() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

PluginEntry PluginLibrary::entry(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return asEntry(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

PluginLibrary::PluginLibrary(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : "dlopen failed";
    }
}

PluginLibrary::~PluginLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

PluginEntry PluginLibrary::entry(const char* name) const {
    // On Linux dlsym takes a null handle as RTLD_DEFAULT and would search the probe's own process.
    if (handle_ == nullptr) return nullptr;
    return asEntry(dlsym(handle_, name));
}

#endif

}  // namespace ferrox::probe
