/*
 * Classifies a status through APR's own tests, which fold the differing platform codes for one
 * condition together, and turns it into a short fixed phrase. The compile-time checks tie the
 * constants the headers declare without APR to APR's values, so a mismatch stops the build. No
 * state is kept, and the phrases are string literals, so callers never free them.
 */
#include "sysutils/status.h"

#include <apr_errno.h>
#include <apr_network_io.h>

#include <type_traits>

#include "sysutils/apr_tcp_socket.h"
#include "sysutils/name_lookup.h"

namespace SysUtils {

static_assert(std::is_same<Status, apr_status_t>::value,
              "Status must be apr_status_t");
static_assert(kSuccess == APR_SUCCESS, "kSuccess must be APR_SUCCESS");
static_assert(kSoKeepAlive == APR_SO_KEEPALIVE, "APR_SO_KEEPALIVE changed");
static_assert(kSoNonBlock == APR_SO_NONBLOCK, "APR_SO_NONBLOCK changed");

// Not exclusive with IsTimedOut: Winsock's "timed out" satisfies both.
bool IsTimeUp(Status s) { return APR_STATUS_IS_TIMEUP(s); }
bool IsWouldBlock(Status s) { return APR_STATUS_IS_EAGAIN(s); }
bool IsTimedOut(Status s) { return APR_STATUS_IS_ETIMEDOUT(s); }
bool IsEndOfFile(Status s) { return APR_STATUS_IS_EOF(s); }
bool IsConnectionRefused(Status s) { return APR_STATUS_IS_ECONNREFUSED(s); }
bool IsHostUnreachable(Status s) { return APR_STATUS_IS_EHOSTUNREACH(s); }

// Spelt out here, not by the system's message tables, which the plug-in
// would otherwise import.
const char* StatusText(Status s) {
  // The first match wins, so exact values are compared before APR's broader tests.
  if (s == kSuccess) return "success";
  if (s == kRefused) return "refused by the plug-in";
  if (s == NameNotFoundStatus()) return "no such name";
  // Winsock's "timed out" passes APR's time-up test too.
  if (APR_STATUS_IS_ETIMEDOUT(s) && s != APR_TIMEUP) return "timed out";
  // APR_TIMEUP itself is excluded above and lands here.
  if (APR_STATUS_IS_TIMEUP(s)) return "time-out";
  if (APR_STATUS_IS_ECONNREFUSED(s)) return "connection refused";
  if (APR_STATUS_IS_EHOSTUNREACH(s)) return "host unreachable";
  if (APR_STATUS_IS_ENETUNREACH(s)) return "network unreachable";
  if (APR_STATUS_IS_ECONNRESET(s)) return "connection reset";
  if (APR_STATUS_IS_ECONNABORTED(s)) return "connection aborted";
  if (APR_STATUS_IS_EOF(s)) return "closed by the server";
  if (APR_STATUS_IS_EAGAIN(s)) return "no data waiting";
  // APR_ENOSOCKET is APR's own code, distinct from the system's ENOTSOCK.
  if (APR_STATUS_IS_ENOTSOCK(s) || s == APR_ENOSOCKET) return "no socket";
  if (APR_STATUS_IS_ENOMEM(s)) return "out of memory";
  return "other status";
}

}  // namespace SysUtils
