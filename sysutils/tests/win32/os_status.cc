/*
 * Turns an OsError into an APR status through a table of Winsock codes; APR shifts these, so
 * status and raw code differ.
 */
#include "sysutils/tests/os_status.h"

#include <apr_errno.h>
#include <winsock2.h>

namespace SysUtils {
namespace {

// In the order of OsError.
constexpr int kCodes[] = {WSAEWOULDBLOCK,  WSAETIMEDOUT,  WSAECONNREFUSED,
                          WSAEHOSTUNREACH, WSAECONNRESET, WSAENOTCONN};

}  // namespace

Status OsErrorStatus(OsError error) {
  return APR_FROM_OS_ERROR(kCodes[static_cast<int>(error)]);
}

bool OsTimedOutIsTimeUp() { return true; }

}  // namespace SysUtils
