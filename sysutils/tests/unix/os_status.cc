/*
 * Turns an OsError into an APR status by using its number as an index into a table of errno
 * values.
 */
#include "sysutils/tests/os_status.h"

#include <apr_errno.h>

#include <cerrno>

namespace SysUtils {
namespace {

// In the order of OsError.
constexpr int kCodes[] = {EAGAIN,       ETIMEDOUT,  ECONNREFUSED,
                          EHOSTUNREACH, ECONNRESET, ENOTCONN};

}  // namespace

Status OsErrorStatus(OsError error) {
  return APR_FROM_OS_ERROR(kCodes[static_cast<int>(error)]);
}

bool OsTimedOutIsTimeUp() { return false; }

}  // namespace SysUtils
