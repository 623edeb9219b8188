/*
 * _isatty gives a nonzero value, not necessarily 1, for a character device.
 */
#include "tools/terminal.h"

#include <io.h>

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }
