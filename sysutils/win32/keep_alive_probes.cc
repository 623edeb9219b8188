#include "sysutils/keep_alive_probes.h"

#include <winsock2.h>
// After winsock2.h, which it needs.
#include <mstcpip.h>

#include "tunables/tunables.h"

namespace SysUtils {
namespace {

// Windows 10's per-socket options (seconds); mingw's headers lack the names.
constexpr int kTcpKeepIdle = 3;       // TCP_KEEPALIVE
constexpr int kTcpKeepCount = 16;     // TCP_KEEPCNT
constexpr int kTcpKeepInterval = 17;  // TCP_KEEPINTVL

}  // namespace

bool TuneKeepAliveProbes(apr_os_sock_t fd) {
  // Every Windows takes idle time and interval (milliseconds) this way.
  tcp_keepalive timing;
  timing.onoff = 1;
  timing.keepalivetime = Tunables::kKeepAliveIdleSeconds * 1000u;
  timing.keepaliveinterval = Tunables::kKeepAliveIntervalSeconds * 1000u;
  DWORD returned = 0;
  if (WSAIoctl(fd, SIO_KEEPALIVE_VALS, &timing, sizeof(timing), nullptr, 0,
               &returned, nullptr, nullptr) != 0) {
    return false;
  }
  // Before Windows 10 the count is the system's own (10); not a failure.
  SetIntOption(fd, IPPROTO_TCP, kTcpKeepCount, Tunables::kKeepAliveProbeCount);
  return true;
}

void ReadKeepAliveTiming(apr_os_sock_t fd, KeepAliveProbes* probes) {
  probes->idle_seconds = GetIntOption(fd, IPPROTO_TCP, kTcpKeepIdle);
  probes->interval_seconds = GetIntOption(fd, IPPROTO_TCP, kTcpKeepInterval);
  probes->count = GetIntOption(fd, IPPROTO_TCP, kTcpKeepCount);
}

}  // namespace SysUtils
