#include "sysutils/tests/os_status.h"

#include <apr_errno.h>

#include <cerrno>

namespace SysUtils {

Status OsErrorStatus(OsError error) {
  switch (error) {
    case OsError::kWouldBlock:
      return APR_FROM_OS_ERROR(EAGAIN);
    case OsError::kTimedOut:
      return APR_FROM_OS_ERROR(ETIMEDOUT);
    case OsError::kConnectionRefused:
      return APR_FROM_OS_ERROR(ECONNREFUSED);
    case OsError::kHostUnreachable:
      return APR_FROM_OS_ERROR(EHOSTUNREACH);
    case OsError::kReset:
      return APR_FROM_OS_ERROR(ECONNRESET);
    case OsError::kNotConnected:
      return APR_FROM_OS_ERROR(ENOTCONN);
  }
  return kRefused;
}

bool OsTimedOutIsTimeUp() { return false; }

}  // namespace SysUtils
