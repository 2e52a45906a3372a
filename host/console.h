// Small facts about the process's surroundings that differ between platforms.
#pragma once

#include <string>

namespace ferrox {

// True when stderr is a terminal, where a progress bar helps; never in a pipe, a file or a test.
bool stderrIsTerminal();

// True when the two paths name the same existing file (same device and inode, or the Windows
// equivalent), also through links or different spellings. False when either does not exist.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace ferrox
