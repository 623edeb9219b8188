#include "sysutils/status.h"

#include <apr_errno.h>
#include <apr_general.h>
#include <apr_network_io.h>

#include <type_traits>

#include "sysutils/apr_tcp_socket.h"

namespace SysUtils {

static_assert(std::is_same<Status, apr_status_t>::value,
              "Status must be apr_status_t");
static_assert(kSuccess == APR_SUCCESS, "kSuccess must be APR_SUCCESS");
static_assert(kSoKeepAlive == APR_SO_KEEPALIVE, "APR_SO_KEEPALIVE changed");
static_assert(kSoNonBlock == APR_SO_NONBLOCK, "APR_SO_NONBLOCK changed");

bool IsTimeUp(Status s) { return APR_STATUS_IS_TIMEUP(s); }
bool IsWouldBlock(Status s) { return APR_STATUS_IS_EAGAIN(s); }
bool IsTimedOut(Status s) { return APR_STATUS_IS_ETIMEDOUT(s); }
bool IsEndOfFile(Status s) { return APR_STATUS_IS_EOF(s); }
bool IsConnectionRefused(Status s) { return APR_STATUS_IS_ECONNREFUSED(s); }
bool IsHostUnreachable(Status s) { return APR_STATUS_IS_EHOSTUNREACH(s); }

std::string StatusText(Status s) {
  if (s == kRefused) return "refused by the plug-in";
  char text[256];
  return apr_strerror(s, text, sizeof(text));
}

}  // namespace SysUtils
