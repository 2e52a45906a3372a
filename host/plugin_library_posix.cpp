#include <dlfcn.h>

#include <cstring>

#include "host/plugin_library.h"

namespace ferrox {

bool PluginLibrary::open(const std::string& path) {
    close();
    error_.clear();
    // A name without a slash would be searched for on the library path instead of taken as a file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        error_ = reason != nullptr ? reason : "unknown dlopen failure";
        return false;
    }
    return true;
}

PluginEntry PluginLibrary::entry(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    void* symbol = dlsym(handle_, name);
    PluginEntry function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol), "function and object pointers differ");
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

bool PluginLibrary::close() {
    if (handle_ == nullptr) return false;
    const bool unloaded = dlclose(handle_) == 0;
    handle_ = nullptr;
    return unloaded;
}

}  // namespace ferrox
