/*
 * Asks the C runtime's _isatty, where any nonzero value means yes.
 */
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/console.h"

namespace ferrox {

bool stderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace ferrox
