// A plain sleep of the calling thread, one implementation in unix/, one in
// win32/. Any thread.
#ifndef SYSUTILS_SLEEP_H_
#define SYSUTILS_SLEEP_H_

#include <cstdint>

namespace SysUtils {

// Suspends the calling thread for that many milliseconds.
void SleepMs(uint32_t milliseconds);

}  // namespace SysUtils

#endif  // SYSUTILS_SLEEP_H_
