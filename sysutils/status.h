// Status values of the kit: APR's apr_status_t, passed through unchanged, so
// code above the kit can ask what a status means without including APR.
#ifndef SYSUTILS_STATUS_H_
#define SYSUTILS_STATUS_H_

#include <cstdint>

namespace SysUtils {

using Status = int32_t;  // same type and values as apr_status_t

constexpr Status kSuccess = 0;
// Our own refusals (bad arguments, thread already running, ...).
constexpr Status kRefused = -1;

// Meanings, decided by APR's APR_STATUS_IS_* tests.
bool IsTimeUp(Status s);      // receive time-out passed without data
bool IsWouldBlock(Status s);  // no data waiting on a non-blocking socket
bool IsTimedOut(Status s);    // the system's "timed out"
bool IsEndOfFile(Status s);   // the peer closed the connection
bool IsConnectionRefused(Status s);
bool IsHostUnreachable(Status s);

// What the status means, in a few words; "other status" for one that none
// of the meanings above and the kit's own lookups name.
const char* StatusText(Status s);

}  // namespace SysUtils

#endif  // SYSUTILS_STATUS_H_
