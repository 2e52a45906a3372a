// Small facts about the process's surroundings that differ between platforms.
#pragma once

namespace ferrox {

// True when stderr is a terminal, where a progress bar helps; never in a pipe, a file or a test.
bool stderrIsTerminal();

}  // namespace ferrox
