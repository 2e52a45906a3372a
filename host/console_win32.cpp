/*
 * Answers the two questions of console.h through the Windows C runtime and file handles; two paths
 * are the same file when volume serial number and file index agree.
 */
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/console.h"

namespace ferrox {

namespace {

bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Asking for no access and sharing everything lets a file be identified while others have it
    // open. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened too.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return ok;
}

}  // namespace

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    if (!identify(a, ia) || !identify(b, ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace ferrox
