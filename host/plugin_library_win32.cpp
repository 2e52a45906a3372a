#include <windows.h>

#include <cstring>

#include "host/plugin_library.h"

namespace ferrox {

namespace {

std::string lastErrorText() {
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result =
        length != 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
        result.pop_back();
    }
    // Some messages carry an insert for the file name ("Bad EXE format for %1."); the caller names it.
    for (std::size_t at; (at = result.find("%1")) != std::string::npos;) result.replace(at, 2, "the file");
    return result;
}

}  // namespace

bool PluginLibrary::open(const std::string& path) {
    close();
    error_.clear();
    // No message boxes for a file that is not a library: the caller reports the error itself.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    SetErrorMode(previousMode);
    if (module == nullptr) {
        error_ = lastErrorText();
        return false;
    }
    handle_ = module;
    return true;
}

PluginEntry PluginLibrary::entry(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle_), name);
    PluginEntry function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol), "function pointers differ in size");
    std::memcpy(&function, &symbol, sizeof(function));
    return function;
}

bool PluginLibrary::close() {
    if (handle_ == nullptr) return false;
    const bool unloaded = FreeLibrary(static_cast<HMODULE>(handle_)) != 0;
    handle_ = nullptr;
    return unloaded;
}

}  // namespace ferrox
