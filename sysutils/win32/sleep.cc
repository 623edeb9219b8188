/*
 * Leaves the wait to Win32 Sleep, for which 0xFFFFFFFF means forever.
 */
#include "sysutils/sleep.h"

#include <windows.h>

namespace SysUtils {

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace SysUtils
