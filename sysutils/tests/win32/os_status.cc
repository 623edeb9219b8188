#include "sysutils/tests/os_status.h"

#include <apr_errno.h>
#include <winsock2.h>

namespace SysUtils {

Status OsErrorStatus(OsError error) {
  switch (error) {
    case OsError::kWouldBlock:
      return APR_FROM_OS_ERROR(WSAEWOULDBLOCK);
    case OsError::kTimedOut:
      return APR_FROM_OS_ERROR(WSAETIMEDOUT);
    case OsError::kConnectionRefused:
      return APR_FROM_OS_ERROR(WSAECONNREFUSED);
    case OsError::kHostUnreachable:
      return APR_FROM_OS_ERROR(WSAEHOSTUNREACH);
    case OsError::kReset:
      return APR_FROM_OS_ERROR(WSAECONNRESET);
    case OsError::kNotConnected:
      return APR_FROM_OS_ERROR(WSAENOTCONN);
  }
  return kRefused;
}

bool OsTimedOutIsTimeUp() { return true; }

}  // namespace SysUtils
