#include "sysutils/tick_count.h"

#include <windows.h>

namespace SysUtils {

// The system's own 32-bit tick count: it wraps after about 49.7 days.
uint64_t TickCountMs() { return GetTickCount(); }

// The same tick in 64 bits, counting suspended periods as GetTickCount does.
uint64_t MonotonicMs() { return GetTickCount64(); }

}  // namespace SysUtils
