/*
 * Passes APR's wall-clock time on as a plain 64-bit integer.
 */
#include "sysutils/tick_count.h"

#include <apr_time.h>

namespace SysUtils {

int64_t NowMicros() { return static_cast<int64_t>(apr_time_now()); }

}  // namespace SysUtils
