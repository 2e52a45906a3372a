/*
 * Asks POSIX isatty about the stderr descriptor; 1 means terminal.
 */
#include <unistd.h>

#include "host/console.h"

namespace ferrox {

bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace ferrox
