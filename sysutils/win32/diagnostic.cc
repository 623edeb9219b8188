/*
 * Hands each line, unchanged, to the debugger output of Windows.
 */
#include "sysutils/diagnostic.h"

#include <windows.h>

namespace SysUtils {

void DebugOutput(const char* line) noexcept { OutputDebugStringA(line); }

}  // namespace SysUtils
