// System errors as the kit's statuses on this platform (APR passes Winsock's
// codes on Windows and errno values elsewhere), for tests that hand a status
// of a given meaning to the code under test. One implementation in unix/,
// one in win32/.
#ifndef SYSUTILS_TESTS_OS_STATUS_H_
#define SYSUTILS_TESTS_OS_STATUS_H_

#include "sysutils/status.h"

namespace SysUtils {

// The platform files list their codes in this order.
enum class OsError {
  kWouldBlock,
  kTimedOut,
  kConnectionRefused,
  kHostUnreachable,
  kReset,
  kNotConnected,
};

Status OsErrorStatus(OsError error);

// APR reads Winsock's "timed out" as a receive time-out as well.
bool OsTimedOutIsTimeUp();

}  // namespace SysUtils

#endif  // SYSUTILS_TESTS_OS_STATUS_H_
